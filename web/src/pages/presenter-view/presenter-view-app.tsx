import { ThemeProvider } from '../../theme/theme-provider';
import { PresenterViewPage } from './presenter-view-page';

/** The presenter window's render tree: the theme the catalogue uses, and the presenter view. */
export function PresenterViewApp() {
  return (
    <ThemeProvider storageKey="lumifa:theme" defaultTheme="light">
      <div className="h-screen">
        <PresenterViewPage />
      </div>
    </ThemeProvider>
  );
}
