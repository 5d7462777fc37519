import type { AnimMeta } from './anim-meta';
import { ANIMATIONS } from './animations';

/** Returns every tag once, in order of first appearance across the registry. */
export function allTags(records: readonly AnimMeta[] = ANIMATIONS): string[] {
  const seen = new Set<string>();
  for (const record of records) for (const tag of record.tags) seen.add(tag);
  return [...seen];
}

/** Finds the record whose id equals `id` exactly. */
export function findAnim(id: string): AnimMeta | undefined {
  return ANIMATIONS.find((record) => record.id === id);
}

/** Returns the module document's URL relative to the catalogue document. */
export function animDocPath(id: string): string {
  return `animations/${id}/index.html`;
}

/** Returns the origin whose documents the module frames show. */
export function moduleOrigin(): string {
  return window.location.origin;
}
