import type { AnimMeta } from './anim-meta';
import { ANIMATIONS as RECORDS } from 'virtual:module-registry';

/**
 * The library's modules in display order, made at build time from the module folders'
 * module.json; nothing outside this list is reachable.
 */
export const ANIMATIONS: readonly AnimMeta[] = RECORDS;
