import type { Plugin } from 'vite';

export function searchPinyin(modulesDir?: string): Plugin;
