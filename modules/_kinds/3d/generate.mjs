// Makes a 3D microscope document from one template: the procedural model as a deflated GLB in
// base64 in the first script element, then one program made of the shared pieces (loader, camera, renderer,
// shell) and the module's own part (viewer.json and the scripts it names, in the module's folder).
//
// Thumbnails, at fixed poses (auto motion off):
//   node tools/modules/thumbnail.mjs microscope-3d --query pose=-0.62,0.3 --ready 'typeof SCENE !== "undefined" && SCENE !== null'
//   node tools/modules/thumbnail.mjs microscope-turret --query pose=2.8,0.2,12 --ready 'typeof SCENE !== "undefined" && SCENE !== null'

import { readFileSync } from 'node:fs';
import { deflateRawSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { encodeGlb } from './model/glb.js';
import { buildMicroscope } from './model/microscope.js';

const HERE = dirname(fileURLToPath(import.meta.url));

const read = (...p) => readFileSync(join(HERE, ...p), 'utf8');
const readIn = (dir, name) => readFileSync(join(dir, name), 'utf8');
const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The model as its GLB raw-deflated, in base64: a fifth of the GLB's own base64 text. The page
// parses the long text more slowly than it inflates the short one.
export function modelDeflated() {
  return deflateRawSync(encodeGlb(buildMicroscope()), { level: 9 }).toString('base64');
}

// The program text of the module in folder `dir`: shaders as a constant, the shared pieces
// (viewer.json's "pieces", from doc/), the module's own scripts ("scripts", from its folder).
export function programOf(dir) {
  const moduleSource = JSON.parse(readIn(dir, 'viewer.json'));
  const shaders = Object.fromEntries(moduleSource.shaders.map((name) => [name, read('doc', 'shaders', name)]));
  const parts = [
    `const SHADERS = ${JSON.stringify(shaders, null, 2)};\n`,
    ...moduleSource.pieces.map((name) => read('doc', name)),
    ...moduleSource.scripts.map((name) => readIn(dir, name)),
  ];
  const program = parts.join('\n');
  if (/<\/script/i.test(program)) throw new Error(`${dir}: program text contains a closing script tag`);
  return program;
}

export function renderDocument(dir, glbDeflated = modelDeflated()) {
  const moduleSource = JSON.parse(readIn(dir, 'viewer.json'));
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
    glb: glbDeflated,
    program: programOf(dir),
  };
  return read('doc', 'template.html').replace(/\{\{(\w+)\}\}/g, (_, key) => {
    if (!(key in fields)) throw new Error(`template field ${key} has no value`);
    return fields[key];
  });
}
