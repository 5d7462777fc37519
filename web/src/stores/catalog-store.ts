import { createStore, useStore } from 'zustand';

interface CatalogState {
  /** The search text exactly as typed. */
  keyword: string;
  activeTag: string | null;
  /** Favourite module ids in the host's order. */
  favorites: string[];
  /** Recently opened module ids in the host's order, newest first. */
  recents: string[];
  /** True once the first preference load has finished, whatever its outcome. */
  loaded: boolean;
  setKeyword: (text: string) => void;
  /** Selects a tag alone, or clears the filter when it is already selected. */
  toggleTag: (tag: string) => void;
  setFavorites: (list: string[]) => void;
  setRecents: (list: string[]) => void;
  setLoaded: (flag: boolean) => void;
}

/** The in-memory mirror of the host's preferences plus the catalogue's filter inputs. */
export const catalogStore = createStore<CatalogState>()((set) => ({
  keyword: '',
  activeTag: null,
  favorites: [],
  recents: [],
  loaded: false,
  setKeyword: (text) => set({ keyword: text }),
  toggleTag: (tag) => set((s) => ({ activeTag: s.activeTag === tag ? null : tag })),
  setFavorites: (list) => set({ favorites: list }),
  setRecents: (list) => set({ recents: list }),
  setLoaded: (flag) => set({ loaded: flag }),
}));

/** Subscribes a component to one field (or derived value) of `catalogStore`. */
export function useCatalogStore<T>(select: (state: CatalogState) => T): T {
  return useStore(catalogStore, select);
}
