// Turns the module folders into the content tree's animations/: per module its document and
// thumbnail, and the shared files (_theme/, _vendor/ and what the kinds add, e.g. _template/).
// Also writes the host's header of known ids. Files already identical are left alone, so an
// unchanged tree triggers no rebuild.
//
// Each kind folder (modules/_kinds/<kind>/) makes its modules' documents: its kind.mjs exports
// render(module) → the document text (or a promise of it) and optionally sharedFiles() → [[path
// under animations/, text]]. A module names its kind in module.json.
//
//   node tools/modules/build.mjs --content DIR [--modules DIR]
//   node tools/modules/build.mjs --ids-header FILE [--modules DIR]
//
// watchContent (npm run preview) rebuilds a module's document whenever a file of its folder (or
// of a shared part) changes.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, watch, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { withFrameLink } from './frame-link.mjs';
import { idsHeader, kindFile, kindNames, MODULES_DIR, ModuleError, readModules } from './modules.mjs';
import { vendorFiles } from './vendor.mjs';

const SHARED_FILE = /^_[a-z0-9-]+\/[\w.-]+$/;

/** The kinds of `modulesDir`: kind name → its kind.mjs module. */
export async function loadKinds(modulesDir = MODULES_DIR) {
  const kinds = new Map();
  for (const name of kindNames(modulesDir)) kinds.set(name, await import(pathToFileURL(kindFile(modulesDir, name)).href));
  return kinds;
}

/** A kind's failure as a build error naming `where` (unless the kind's message names it already). */
async function byKind(where, make) {
  try {
    return await make();
  } catch (err) {
    if (err instanceof ModuleError) throw err;
    throw new ModuleError(err.message.startsWith(`${where}: `) ? null : where, err.message, { cause: err });
  }
}

/** The document text of module `m` (as read by readModules), made by its kind, with the frame's side of the viewer's messages. */
export function moduleDocument(m, kinds) {
  return byKind(m.where, async () => withFrameLink(await kinds.get(m.record.kind).render(m)));
}

function writeIfChanged(file, bytes) {
  if (existsSync(file) && readFileSync(file).equals(Buffer.from(bytes))) return false;
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  return true;
}

async function buildModule(m, kinds, animations) {
  writeIfChanged(path.join(animations, m.id, 'index.html'), await moduleDocument(m, kinds));
  writeIfChanged(path.join(animations, m.id, m.record.thumb), readFileSync(path.join(m.dir, m.record.thumb)));
}

/** Writes the shared files; returns the top folders of animations/ they are in. */
async function buildShared(modulesDir, kinds, animations) {
  const runtime = path.join(modulesDir, '_runtime');
  for (const name of readdirSync(runtime).filter((n) => /^lf-[a-z-]+\.js$/.test(n))) {
    writeIfChanged(path.join(animations, '_theme', name), readFileSync(path.join(runtime, name)));
  }
  for (const [from, name] of vendorFiles()) writeIfChanged(path.join(animations, '_vendor', name), readFileSync(from));
  const folders = new Set(['_theme', '_vendor']);
  for (const [name, kind] of kinds) {
    const where = path.relative(modulesDir, path.dirname(kindFile(modulesDir, name)));
    const files = await byKind(where, () => kind.sharedFiles?.() ?? []);
    for (const [file, text] of files) {
      // In a folder of its own beside the modules' (whose ids never start with "_").
      if (!SHARED_FILE.test(file)) throw new ModuleError(where, `shared file "${file}" must be _<folder>/<name>`);
      // A shared document (the chart template) hears the viewer as a module's does.
      writeIfChanged(path.join(animations, file), file.endsWith('.html') ? withFrameLink(text) : text);
      folders.add(file.split('/')[0]);
    }
  }
  return folders;
}

/** Writes DIR/animations/ from the module folders; removes what no module or shared part makes. */
export async function buildContent(contentDir, modulesDir = MODULES_DIR) {
  const modules = readModules(modulesDir);
  const kinds = await loadKinds(modulesDir);
  const animations = path.join(contentDir, 'animations');
  const shared = await buildShared(modulesDir, kinds, animations);
  for (const m of modules) await buildModule(m, kinds, animations);
  const expected = new Set([...shared, ...modules.map((m) => m.id)]);
  if (existsSync(animations)) {
    for (const name of readdirSync(animations)) if (!expected.has(name)) rmSync(path.join(animations, name), { recursive: true });
  }
  return modules;
}

/** Rebuilds what a change under `modulesDir` touches; returns a function that stops watching. */
export async function watchContent(contentDir, modulesDir = MODULES_DIR) {
  const kinds = await loadKinds(modulesDir);
  const pending = new Set();
  let timer;
  const rebuild = async (folder) => {
    try {
      const modules = readModules(modulesDir);
      const touched = modules.filter((m) => folder.startsWith('_') || m.id === folder);
      if (folder.startsWith('_')) await buildShared(modulesDir, kinds, path.join(contentDir, 'animations'));
      for (const m of touched) await buildModule(m, kinds, path.join(contentDir, 'animations'));
      console.log(`rebuilt ${folder}`);
    } catch (err) {
      console.error(`build: ${err.message}`);
    }
  };
  // Editors write a file in several steps: one rebuild per changed folder after the burst.
  const changed = (folder) => {
    pending.add(folder);
    clearTimeout(timer);
    timer = setTimeout(async () => {
      const folders = [...pending];
      pending.clear();
      for (const f of folders) await rebuild(f);
    }, 100);
  };
  // One watch per directory: a directory's watch survives editors that replace a file by renaming
  // a new one over it. New folders are watched as they appear.
  const watchers = new Map();
  const watchTree = (dir) => {
    if (watchers.has(dir) || path.basename(dir) === 'node_modules') return;
    const folder = path.relative(modulesDir, dir).split(path.sep)[0];
    watchers.set(dir, watch(dir, (_, name) => {
      const top = folder || name;
      if (!top) return;
      const child = name && path.join(dir, name);
      if (child && existsSync(child) && statSync(child).isDirectory()) watchTree(child);
      changed(top);
    }));
    for (const entry of readdirSync(dir, { withFileTypes: true })) if (entry.isDirectory()) watchTree(path.join(dir, entry.name));
  };
  watchTree(modulesDir);
  console.log(`watching ${modulesDir}`);
  return () => {
    clearTimeout(timer);
    for (const watcher of watchers.values()) watcher.close();
  };
}

async function main(argv) {
  const { values } = parseArgs({
    args: argv,
    options: {
      content: { type: 'string' },
      'ids-header': { type: 'string' },
      modules: { type: 'string', default: MODULES_DIR },
    },
  });
  const modulesDir = path.resolve(values.modules);
  if (values['ids-header']) writeIfChanged(path.resolve(values['ids-header']), idsHeader(readModules(modulesDir)));
  if (values.content) {
    const contentDir = path.resolve(values.content);
    await buildContent(contentDir, modulesDir);
  }
  if (!values.content && !values['ids-header']) throw new ModuleError('build', 'give --content DIR or --ids-header FILE');
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    await main(process.argv.slice(2));
  } catch (err) {
    if (!(err instanceof ModuleError)) throw err;
    console.error(`build: ${err.message}`);
    process.exitCode = 1;
  }
}
