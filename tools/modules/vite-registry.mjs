// Vite plugin: the module "virtual:module-registry" exports ANIMATIONS, the registry records
// generated from the module folders (LUMIFA_MODULES_DIR, by default modules/).
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { MODULES_DIR, readModules, registrySource } from './modules.mjs';

const ID = 'virtual:module-registry';
const RESOLVED = '\0' + ID;

export function moduleRegistry(modulesDir = process.env.LUMIFA_MODULES_DIR || MODULES_DIR) {
  const dir = path.resolve(modulesDir);
  return {
    name: 'lumifa-module-registry',
    resolveId: (id) => (id === ID ? RESOLVED : null),
    load(id) {
      if (id !== RESOLVED) return null;
      for (const e of readdirSync(dir, { withFileTypes: true })) {
        if (e.isDirectory() && !e.name.startsWith('_')) this.addWatchFile(path.join(dir, e.name, 'module.json'));
      }
      return registrySource(readModules(dir));
    },
  };
}
