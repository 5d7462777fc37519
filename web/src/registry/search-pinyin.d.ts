// The pinyin of each module's title and tags, made by tools/search/vite-pinyin.mjs.
declare module 'virtual:search-pinyin' {
  export const PINYIN: Readonly<Record<string, readonly { full: string; initials: string }[]>>;
}
