// Turns the module folders into the content tree's animations/: per module its document and
// thumbnail, and the shared files (_theme/, _template/, _vendor/). Also writes the host's header
// of known ids. Files already identical are left alone, so an unchanged tree triggers no rebuild.
//
//   node tools/modules/build.mjs --content DIR [--modules DIR]
//   node tools/modules/build.mjs --ids-header FILE [--modules DIR]
//
// watchContent (npm run preview) rebuilds a module's document whenever a file of its folder (or
// of a shared part) changes.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, watch, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { buildFigure, FigureSourceError, TEMPLATE_DIR } from '../../modules/_kinds/figure/generate.mjs';
import { renderMap } from '../../modules/_kinds/map/generate.mjs';
import { modelDeflated, renderDocument } from '../../modules/_kinds/3d/generate.mjs';
import { withFrameLink } from './frame-link.mjs';
import { idsHeader, MODULES_DIR, ModuleError, readModules } from './modules.mjs';
import { vendorFiles } from './vendor.mjs';

let model;
const DOCUMENT_OF = {
  diagram: (m) => readFileSync(path.join(m.dir, 'index.html'), 'utf8'),
  figure: (m) => buildFigure(m.id, m.dir),
  map: (m) => renderMap(m.dir),
  '3d': (m) => renderDocument(m.dir, (model ??= modelDeflated())),
};

/** The document text of module `m` (as read by readModules), with the frame's side of the viewer's messages. */
export function moduleDocument(m) {
  return withFrameLink(DOCUMENT_OF[m.record.kind](m));
}

function writeIfChanged(file, bytes) {
  if (existsSync(file) && readFileSync(file).equals(Buffer.from(bytes))) return false;
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  return true;
}

function buildModule(m, animations) {
  writeIfChanged(path.join(animations, m.id, 'index.html'), moduleDocument(m));
  writeIfChanged(path.join(animations, m.id, m.record.thumb), readFileSync(path.join(m.dir, m.record.thumb)));
}

function buildShared(modulesDir, animations) {
  const runtime = path.join(modulesDir, '_runtime');
  for (const name of readdirSync(runtime).filter((n) => /^lf-[a-z-]+\.js$/.test(n))) {
    writeIfChanged(path.join(animations, '_theme', name), readFileSync(path.join(runtime, name)));
  }
  const template = { id: 'figure-template', dir: TEMPLATE_DIR, record: { kind: 'figure' } };
  writeIfChanged(path.join(animations, '_template', 'figure-template.html'), moduleDocument(template));
  for (const [from, name] of vendorFiles()) writeIfChanged(path.join(animations, '_vendor', name), readFileSync(from));
}

/** Writes DIR/animations/ from the module folders; removes what no module or shared part makes. */
export function buildContent(contentDir, modulesDir = MODULES_DIR) {
  const modules = readModules(modulesDir);
  const animations = path.join(contentDir, 'animations');
  buildShared(modulesDir, animations);
  for (const m of modules) buildModule(m, animations);
  const expected = new Set(['_theme', '_template', '_vendor', ...modules.map((m) => m.id)]);
  if (existsSync(animations)) {
    for (const name of readdirSync(animations)) if (!expected.has(name)) rmSync(path.join(animations, name), { recursive: true });
  }
  return modules;
}

/** Rebuilds what a change under `modulesDir` touches; returns a function that stops watching. */
export function watchContent(contentDir, modulesDir = MODULES_DIR) {
  const pending = new Set();
  let timer;
  const rebuild = (folder) => {
    try {
      const modules = readModules(modulesDir);
      const touched = modules.filter((m) => folder.startsWith('_') || m.id === folder);
      if (folder.startsWith('_')) buildShared(modulesDir, path.join(contentDir, 'animations'));
      for (const m of touched) buildModule(m, path.join(contentDir, 'animations'));
      console.log(`rebuilt ${folder}`);
    } catch (err) {
      console.error(`build: ${err.message}`);
    }
  };
  // Editors write a file in several steps: one rebuild per changed folder after the burst.
  const changed = (folder) => {
    pending.add(folder);
    clearTimeout(timer);
    timer = setTimeout(() => {
      for (const f of pending) rebuild(f);
      pending.clear();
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

function main(argv) {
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
    buildContent(contentDir, modulesDir);
  }
  if (!values.content && !values['ids-header']) throw new ModuleError('build', 'give --content DIR or --ids-header FILE');
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main(process.argv.slice(2));
  } catch (err) {
    if (!(err instanceof ModuleError || err instanceof FigureSourceError)) throw err;
    console.error(`build: ${err.message}`);
    process.exitCode = 1;
  }
}
