import type { Plugin } from 'vite';

export function moduleRegistry(modulesDir?: string): Plugin;
