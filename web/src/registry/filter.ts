import type { AnimMeta } from './anim-meta';
import { PINYIN } from 'virtual:search-pinyin';

// What a teacher may type for what the records write otherwise.
const SYNONYMS: [RegExp, string][] = [[/三维/g, '3d']];

const CJK = /\p{Script=Han}/u;

const squeeze = (text: string) => text.toLowerCase().replace(/\s+/g, '');

/** Whether the characters of `needle` occur in `text` in order, others between them allowed. */
function inOrder(needle: string, text: string): boolean {
  const chars = [...needle];
  let at = 0;
  for (const char of text) if (char === chars[at]) at++;
  return at === chars.length;
}

/**
 * Whether one keyword (lower case, without spaces) finds the record: in its title, English
 * title, tags and summary with their spaces left out; in its title with other characters
 * between (材料四面体 finds 材料关系四面体); or in the pinyin of its title or a tag, whole or
 * as initials (simianti, smt).
 */
function finds(record: AnimMeta, keyword: string): boolean {
  const text = squeeze([record.title, record.titleEn ?? '', record.tags.join(' '), record.summary].join(' '));
  if (text.includes(keyword)) return true;
  if (CJK.test(keyword) && [...keyword].length > 1 && inOrder(keyword, squeeze(record.title))) return true;
  return (PINYIN[record.id] ?? []).some((p) => p.full.includes(keyword) || p.initials.includes(keyword));
}

/**
 * Keeps the records that carry `activeTag` (when set) and that each keyword of the search text
 * (split at white space, lower-cased) finds; an empty or blank text keeps them all.
 */
export function filterAnims(list: readonly AnimMeta[], keyword: string, activeTag: string | null): AnimMeta[] {
  const keywords = SYNONYMS.reduce((text, [word, meaning]) => text.replace(word, meaning), keyword.toLowerCase())
    .split(/\s+/)
    .filter(Boolean);
  return list.filter((a) => {
    if (activeTag !== null && !a.tags.includes(activeTag)) return false;
    return keywords.every((k) => finds(a, k));
  });
}

/** Moves the favourites to the front, both groups keeping the order of `list`. */
export function pinFavorites(list: readonly AnimMeta[], favorites: readonly string[]): AnimMeta[] {
  const fav = new Set(favorites);
  return [...list.filter((a) => fav.has(a.id)), ...list.filter((a) => !fav.has(a.id))];
}
