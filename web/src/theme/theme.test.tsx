// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useTheme } from './theme-context';
import { readInitialMode, resolveTheme } from './theme-mode';
import { ThemeProvider } from './theme-provider';

const K = 'lumifa:theme';

function memoryStorage(entries: Record<string, string>): Storage {
  const map = new Map(Object.entries(entries));
  return {
    get length() {
      return map.size;
    },
    key: (i) => [...map.keys()][i] ?? null,
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, v),
    removeItem: (k) => void map.delete(k),
    clear: () => map.clear(),
  };
}

describe('readInitialMode', () => {
  it.each([
    ['a fresh profile', {}, 'light'],
    ['a picked mode under the current scheme', { [K]: 'dark', [`${K}:chosen`]: '1', [`${K}:version`]: '2' }, 'dark'],
    ['a picked "system"', { [K]: 'system', [`${K}:chosen`]: '1', [`${K}:version`]: '2' }, 'system'],
    ['a mode stored without the chosen mark', { [K]: 'dark', [`${K}:version`]: '2' }, 'light'],
    ['a mode of an earlier scheme', { [K]: 'dark', [`${K}:chosen`]: '1', [`${K}:version`]: '1' }, 'light'],
    ['a chosen mark without version', { [K]: 'dark', [`${K}:chosen`]: '1' }, 'light'],
    ['an empty stored mode', { [K]: '', [`${K}:chosen`]: '1', [`${K}:version`]: '2' }, 'light'],
    ['a value that names no mode', { [K]: 'purple', [`${K}:chosen`]: '1', [`${K}:version`]: '2' }, 'light'],
  ])('starts %s with %s', (_, entries, expected) => {
    expect(readInitialMode(memoryStorage(entries), K, 'light')).toBe(expected);
  });

  it('falls back to the default without storage or when reading throws', () => {
    expect(readInitialMode(null, K, 'dark')).toBe('dark');
    const broken = { ...memoryStorage({}), getItem: () => { throw new Error('denied'); } } as Storage;
    expect(readInitialMode(broken, K, 'light')).toBe('light');
  });

  it.each([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('resolves %s (system dark: %s) to %s', (mode, systemDark, expected) => {
    expect(resolveTheme(mode, systemDark)).toBe(expected);
  });
});

/** A controllable "(prefers-color-scheme: dark)" media query. */
function fakeColorScheme(initiallyDark: boolean) {
  let dark = initiallyDark;
  const listeners = new Set<() => void>();
  window.matchMedia = ((query: string) => ({
    media: query,
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  })) as unknown as typeof window.matchMedia;
  return {
    set(next: boolean) {
      dark = next;
      act(() => listeners.forEach((l) => l()));
    },
    listenerCount: () => listeners.size,
  };
}

function Probe() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  return (
    <div>
      <span data-testid="state">{`${theme}/${resolvedTheme}`}</span>
      <button onClick={() => setTheme('dark')}>dark</button>
      <button onClick={() => setTheme('light')}>light</button>
      <button onClick={() => setTheme('system')}>system</button>
    </div>
  );
}

const mount = () =>
  render(
    <ThemeProvider storageKey={K} defaultTheme="light">
      <Probe />
    </ThemeProvider>,
  );
const isDark = () => document.documentElement.classList.contains('dark');
const state = () => screen.getByTestId('state').textContent;

describe('ThemeProvider', () => {
  beforeEach(() => {
    localStorage.clear();
    document.documentElement.className = '';
  });
  afterEach(cleanup);

  it('starts a fresh profile light and writes only the version', () => {
    fakeColorScheme(true);
    mount();
    expect(state()).toBe('light/light');
    expect(isDark()).toBe(false);
    expect({ ...localStorage }).toEqual({ [`${K}:version`]: '2' });
  });

  it('stores a picked mode, applies it at once and starts with it next time', () => {
    fakeColorScheme(false);
    const first = mount();
    act(() => screen.getByText('dark').click());
    expect(isDark()).toBe(true);
    expect(localStorage.getItem(K)).toBe('dark');
    expect(localStorage.getItem(`${K}:chosen`)).toBe('1');
    first.unmount();
    document.documentElement.className = '';

    mount();
    expect(state()).toBe('dark/dark');
    expect(isDark()).toBe(true);
  });

  it('ignores a choice of an earlier scheme on this and every later start, until the user picks again', () => {
    fakeColorScheme(false);
    localStorage.setItem(K, 'dark');
    localStorage.setItem(`${K}:chosen`, '1');
    localStorage.setItem(`${K}:version`, '1');
    const first = mount();
    expect(state()).toBe('light/light');
    expect(localStorage.getItem(`${K}:version`)).toBe('2');
    expect(localStorage.getItem(K)).toBe('dark');
    first.unmount();

    // The rewritten version must not revive the old choice on the next start.
    const second = mount();
    expect(state()).toBe('light/light');
    expect(isDark()).toBe(false);
    act(() => screen.getByText('dark').click());
    second.unmount();
    document.documentElement.className = '';

    mount();
    expect(state()).toBe('dark/dark');
  });

  it('follows the system only while the mode is "system"', () => {
    const scheme = fakeColorScheme(false);
    mount();
    act(() => screen.getByText('system').click());
    expect(state()).toBe('system/light');
    scheme.set(true);
    expect(state()).toBe('system/dark');
    expect(isDark()).toBe(true);

    act(() => screen.getByText('light').click());
    expect(scheme.listenerCount()).toBe(0);
    scheme.set(false);
    scheme.set(true);
    expect(state()).toBe('light/light');
    expect(isDark()).toBe(false);
  });

  it('keeps working when storage refuses writes', () => {
    fakeColorScheme(false);
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('quota');
    };
    try {
      mount();
      act(() => screen.getByText('dark').click());
      expect(state()).toBe('dark/dark');
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });

  it('reads "system"/"light" and a no-op setter without a provider', () => {
    render(<Probe />);
    act(() => screen.getByText('dark').click());
    expect(state()).toBe('system/light');
  });
});
