import { createStore, useStore } from 'zustand';

/** The pages in Ctrl+1..4 order (the lessons page came last, so earlier shortcuts kept their pages). */
export const PAGE_IDS = ['catalog', 'viewer', 'settings', 'lessons'] as const;
export type PageId = (typeof PAGE_IDS)[number];

/** The pages in the navigation bar's order. */
export const NAV_ORDER: readonly PageId[] = ['catalog', 'viewer', 'lessons', 'settings'];

interface AppState {
  activePage: PageId;
  /** The module open in the viewer; not checked against the registry. */
  activeAnimId: string | null;
  /** Shows a page; always closes the open module, also when the page is the viewer. */
  setPage: (page: PageId) => void;
  /** Shows a module in the viewer. */
  openAnim: (id: string) => void;
  backToCatalog: () => void;
}

/** Which page is shown and which module the viewer holds; never persisted. */
export const appStore = createStore<AppState>()((set) => ({
  activePage: 'catalog',
  activeAnimId: null,
  setPage: (page) => set({ activePage: page, activeAnimId: null }),
  openAnim: (id) => set({ activePage: 'viewer', activeAnimId: id }),
  backToCatalog: () => set({ activePage: 'catalog', activeAnimId: null }),
}));

/** Subscribes a component to one field (or derived value) of `appStore`. */
export function useAppStore<T>(select: (state: AppState) => T): T {
  return useStore(appStore, select);
}
