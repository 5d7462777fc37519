import { createContext, useContext } from 'react';
import type { ResolvedTheme, ThemeMode } from './theme-mode';

export interface ThemeContextValue {
  theme: ThemeMode;
  resolvedTheme: ResolvedTheme;
  setTheme: (mode: ThemeMode) => void;
}

/** What components read outside any provider. */
const NO_PROVIDER: ThemeContextValue = { theme: 'system', resolvedTheme: 'light', setTheme: () => {} };

export const ThemeContext = createContext<ThemeContextValue>(NO_PROVIDER);

/** Returns the chosen mode, the appearance drawn and the setter. */
export function useTheme(): ThemeContextValue {
  return useContext(ThemeContext);
}
