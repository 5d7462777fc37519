// Generates the two 3D microscope documents from one template: the procedural model as base64
// GLB in the first script element, then one program made of the shared pieces (loader, camera,
// renderer, shell) and the module's own part. Run: node tools/microscope/generate.mjs
//
// Thumbnails, at fixed poses (auto motion off):
//   node tools/thumbnail.mjs microscope-3d --query pose=-0.62,0.3 --ready 'typeof SCENE !== "undefined" && SCENE !== null'
//   node tools/thumbnail.mjs microscope-turret --query pose=2.8,0.2,12 --ready 'typeof SCENE !== "undefined" && SCENE !== null'

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { encodeGlb } from './model/glb.js';
import { buildMicroscope } from './model/microscope.js';

const HERE = dirname(fileURLToPath(import.meta.url));
const REPO = join(HERE, '..', '..');
export const MODULE_IDS = ['microscope-3d', 'microscope-turret'];

const read = (...p) => readFileSync(join(HERE, ...p), 'utf8');
const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export function documentPath(id) {
  return join(REPO, 'web', 'public', 'animations', id, 'index.html');
}

export function modelBase64() {
  return Buffer.from(encodeGlb(buildMicroscope())).toString('base64');
}

// The program text of a module: shaders as a constant, the shared pieces, the module's part.
export function programOf(id) {
  const moduleSource = JSON.parse(read('modules', `${id}.json`));
  const shaders = Object.fromEntries(moduleSource.shaders.map((name) => [name, read('doc', 'shaders', name)]));
  const parts = [
    `const SHADERS = ${JSON.stringify(shaders, null, 2)};\n`,
    ...moduleSource.pieces.map((name) => read('doc', name)),
    read('modules', `${id}.js`),
  ];
  const program = parts.join('\n');
  if (/<\/script/i.test(program)) throw new Error(`${id}: program text contains a closing script tag`);
  return program;
}

export function renderDocument(id, glbB64) {
  const moduleSource = JSON.parse(read('modules', `${id}.json`));
  const buttons = moduleSource.buttons
    .map((b) => `<button type="button" class="kbtn${b.on ? ' on' : ''}" id="${b.id}">${esc(b.text)}</button>`)
    .join('\n');
  const status = `<span class="hint"${moduleSource.status.id ? ` id="${moduleSource.status.id}"` : ''}>${esc(moduleSource.status.text)}</span>`;
  const fields = {
    title: esc(moduleSource.title),
    subtitle: esc(moduleSource.subtitle),
    style: read('doc', 'style.css'),
    buttons,
    status,
    credit: esc(moduleSource.credit),
    glb: glbB64,
    program: programOf(id),
  };
  return read('doc', 'template.html').replace(/\{\{(\w+)\}\}/g, (_, key) => {
    if (!(key in fields)) throw new Error(`template field ${key} has no value`);
    return fields[key];
  });
}

// Every generated document by its path.
export function renderAll() {
  const b64 = modelBase64();
  return new Map(MODULE_IDS.map((id) => [documentPath(id), renderDocument(id, b64)]));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  for (const [path, text] of renderAll()) {
    writeFileSync(path, text);
    console.log(`wrote ${path} (${text.length} characters)`);
  }
}
