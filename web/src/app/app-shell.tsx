import { useEffect } from 'react';
import { CatalogPage } from '../pages/catalog/catalog-page';
import { LessonsPage } from '../pages/lessons/lessons-page';
import { PresenterWithInk } from '../pages/present/presenting-ink';
import { SettingsPage } from '../pages/settings/settings-page';
import { SkipToCards } from '../pages/catalog/skip-to-cards';
import { ViewerPage } from '../pages/viewer/viewer-page';
import { useAppStore } from '../stores/app-store';
import { usePresentSession } from '../stores/present-store';
import { NavBar } from './nav-bar';
import { handleShortcut } from '../lib/shortcuts';
import { StatusBar } from './status-bar';
import { TitleBar } from './title-bar';

function ActivePage() {
  const page = useAppStore((s) => s.activePage);
  if (page === 'viewer') return <ViewerPage />;
  if (page === 'settings') return <SettingsPage />;
  if (page === 'lessons') return <LessonsPage />;
  return <CatalogPage />;
}

/** Title bar, navigation, the one mounted page and the status bar; only the presenter while presenting. */
export function AppShell() {
  const presenting = usePresentSession();
  return presenting ? <PresenterWithInk session={presenting} /> : <Shell />;
}

function Shell() {
  const page = useAppStore((s) => s.activePage);
  useEffect(() => {
    window.addEventListener('keydown', handleShortcut);
    return () => window.removeEventListener('keydown', handleShortcut);
  }, []);

  return (
    // Chrome text is not selectable (an app, not a page); descriptions opt back in.
    <div className="flex h-screen flex-col bg-background text-foreground select-none">
      {page === 'catalog' && <SkipToCards />}
      <TitleBar />
      <div className="flex min-h-0 flex-1">
        <NavBar />
        <main className="min-w-0 flex-1 overflow-hidden">
          <ActivePage />
        </main>
      </div>
      <StatusBar />
    </div>
  );
}
