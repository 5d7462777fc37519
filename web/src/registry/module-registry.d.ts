// The records made from the module folders by tools/modules/vite-registry.mjs.
declare module 'virtual:module-registry' {
  export const ANIMATIONS: readonly import('./anim-meta').AnimMeta[];
}
