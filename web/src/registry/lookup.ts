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

/**
 * Returns the origin of the module documents, another than the catalogue's, so that a module's
 * scripts cannot reach the catalogue's objects or storage: lumifa://modules in the app, the name
 * localhost on lumifa-serve's port when the catalogue comes from 127.0.0.1 (the preview server
 * answers both); the catalogue's own origin anywhere else (a development server).
 */
export function moduleOrigin(): string {
  const { protocol, hostname, port, origin } = location;
  if (protocol === 'lumifa:') return 'lumifa://modules';
  if (hostname === '127.0.0.1') return `${protocol}//localhost${port ? `:${port}` : ''}`;
  return origin;
}

/** Returns the module document's URL, on the modules' origin. */
export function animDocUrl(id: string): string {
  return `${moduleOrigin()}/animations/${id}/index.html`;
}
