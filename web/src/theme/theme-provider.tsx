import { useCallback, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { ThemeContext } from './theme-context';
import {
  DARK_QUERY,
  THEME_SCHEMA_VERSION,
  pageStorage,
  readInitialMode,
  resolveTheme,
  systemPrefersDark,
  writeStorage,
  type ResolvedTheme,
  type ThemeMode,
} from './theme-mode';

interface ThemeProviderProps {
  storageKey: string;
  defaultTheme: ThemeMode;
  children: ReactNode;
}

/** Chooses the appearance, keeps the root element's "dark" class in step and stores the choice. */
export function ThemeProvider({ storageKey, defaultTheme, children }: ThemeProviderProps) {
  const [theme, setMode] = useState<ThemeMode>(() => readInitialMode(pageStorage(), storageKey, defaultTheme));
  const [resolvedTheme, setResolved] = useState<ResolvedTheme>(() => resolveTheme(theme, systemPrefersDark()));

  // A layout effect, so that the first frame is already drawn in the stored appearance.
  useLayoutEffect(() => {
    const apply = () => {
      const resolved = resolveTheme(theme, systemPrefersDark());
      document.documentElement.classList.toggle('dark', resolved === 'dark');
      setResolved(resolved);
    };
    apply();
    writeStorage(pageStorage(), `${storageKey}:version`, THEME_SCHEMA_VERSION);
    if (theme !== 'system' || typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(DARK_QUERY);
    query.addEventListener('change', apply);
    return () => query.removeEventListener('change', apply);
  }, [theme, storageKey]);

  const setTheme = useCallback(
    (mode: ThemeMode) => {
      const storage = pageStorage();
      writeStorage(storage, storageKey, mode);
      writeStorage(storage, `${storageKey}:chosen`, '1');
      setMode(mode);
    },
    [storageKey],
  );

  const value = useMemo(() => ({ theme, resolvedTheme, setTheme }), [theme, resolvedTheme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
