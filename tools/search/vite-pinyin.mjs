// Vite plugin: the module "virtual:search-pinyin" exports PINYIN, each module's title and tags
// in pinyin without tones, as whole syllables and as initials ("材料关系四面体": "cailiaoguanxisimianti",
// "clgxsmt"). Made at build time, so the catalogue matches pinyin without carrying a dictionary.
import path from 'node:path';
import { pinyin } from 'pinyin-pro';
import { MODULES_DIR, readModules } from '../modules/modules.mjs';

const ID = 'virtual:search-pinyin';
const RESOLVED = '\0' + ID;

/** The pinyin of a text, spaces dropped; other characters (digits, Latin letters) stay as they are. */
export function pinyinOf(text) {
  const syllables = pinyin(text, { toneType: 'none', type: 'array', nonZh: 'consecutive' })
    .map((s) => s.toLowerCase().replace(/\s+/g, ''))
    .filter(Boolean);
  return { full: syllables.join(''), initials: syllables.map((s) => (/^[a-z]+$/.test(s) ? s[0] : s)).join('') };
}

/** id → the pinyin of the title and of each tag, each as {full, initials}. */
export function pinyinTable(modules) {
  return Object.fromEntries(modules.map(({ id, record }) => [id, [record.title, ...record.tags].map(pinyinOf)]));
}

export function searchPinyin(modulesDir = process.env.LUMIFA_MODULES_DIR || MODULES_DIR) {
  const dir = path.resolve(modulesDir);
  return {
    name: 'lumifa-search-pinyin',
    resolveId: (id) => (id === ID ? RESOLVED : null),
    load(id) {
      if (id !== RESOLVED) return null;
      return `export const PINYIN = ${JSON.stringify(pinyinTable(readModules(dir)))};\n`;
    },
  };
}
