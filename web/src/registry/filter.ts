import type { AnimMeta } from './anim-meta';

/**
 * Keeps the records that carry `activeTag` (when set) and whose searched text contains the
 * trimmed, lower-cased keyword. Fields are joined with spaces, so a query may span two of them.
 */
export function filterAnims(list: readonly AnimMeta[], keyword: string, activeTag: string | null): AnimMeta[] {
  const q = keyword.trim().toLowerCase();
  return list.filter((a) => {
    if (activeTag !== null && !a.tags.includes(activeTag)) return false;
    if (q === '') return true;
    const haystack = [a.title, a.titleEn ?? '', a.tags.join(' '), a.summary].join(' ').toLowerCase();
    return haystack.includes(q);
  });
}

/** Moves the favourites to the front, both groups keeping the order of `list`. */
export function pinFavorites(list: readonly AnimMeta[], favorites: readonly string[]): AnimMeta[] {
  const fav = new Set(favorites);
  return [...list.filter((a) => fav.has(a.id)), ...list.filter((a) => !fav.has(a.id))];
}
