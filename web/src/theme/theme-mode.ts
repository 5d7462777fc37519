/** The user's choice of appearance. */
export type ThemeMode = 'light' | 'dark' | 'system';
/** The appearance actually drawn. */
export type ResolvedTheme = 'light' | 'dark';

/** Stored under `<key>:version`; a stored mode from any other scheme is ignored. */
export const THEME_SCHEMA_VERSION = '2';

export const DARK_QUERY = '(prefers-color-scheme: dark)';

const MODES: readonly string[] = ['light', 'dark', 'system'];

/** Returns the appearance a mode stands for, given whether the system prefers dark. */
export function resolveTheme(mode: ThemeMode, systemDark: boolean): ResolvedTheme {
  if (mode === 'system') return systemDark ? 'dark' : 'light';
  return mode;
}

/** Reports whether the system currently asks for a dark appearance. */
export function systemPrefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia(DARK_QUERY).matches
    : false;
}

function read(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Returns the mode to start with: the stored one only when the user picked it under the
 * current scheme, otherwise the default. A pick made under another scheme loses its "chosen"
 * mark here: the version is rewritten at start-up, and the old pick must not count on the
 * next start either.
 */
export function readInitialMode(storage: Storage | null, key: string, defaultTheme: ThemeMode): ThemeMode {
  if (!storage) return defaultTheme;
  if (read(storage, `${key}:version`) !== THEME_SCHEMA_VERSION) {
    try {
      storage.removeItem(`${key}:chosen`);
    } catch {
      // A storage that refuses writes also keeps the old version, so the pick stays ignored.
    }
    return defaultTheme;
  }
  const stored = read(storage, key);
  // A value that names no mode (hand-edited storage) would leave the page in no theme at all.
  if (read(storage, `${key}:chosen`) === '1' && stored && MODES.includes(stored)) return stored as ThemeMode;
  return defaultTheme;
}

/** Writes one storage entry, ignoring a storage that refuses writes. */
export function writeStorage(storage: Storage | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Private mode or a full quota: the theme still applies for this session.
  }
}

/** Returns the page's local storage, or null where there is none or it cannot be opened. */
export function pageStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}
