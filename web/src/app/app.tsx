import { ThemeProvider } from '../theme/theme-provider';
import { AppShell } from './app-shell';
import { ErrorBoundary } from './error-boundary';
import { ToastHost } from './toast-host';

/** The render tree; the toast host sits outside the error boundary so it survives a render error. */
export function App() {
  return (
    <ThemeProvider storageKey="lumifa:theme" defaultTheme="light">
      <ToastHost />
      <ErrorBoundary>
        <AppShell />
      </ErrorBoundary>
    </ThemeProvider>
  );
}
