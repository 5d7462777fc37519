// The whole performance report in one command: start-up and memory beside the bare-engine
// baseline, executable size, and in the real host the time from a catalogue click to a module
// drawn (a chart, a map and a 3D module), a chart's export (request to PNG result), the CPU at
// rest of the catalogue and of every module (idle.mjs), and the frame rates of the origin maps'
// playback (maps-host.mjs) and of 3D in full screen (microscope-host.mjs). Last, one table of
// every figure with its target and the machine's load average when it was taken.
//
// Usage: node tools/bench/report.mjs [--runs 10] [--opens 5]
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';
import { loadAverage } from './cpu.mjs';
import { measureStartup, median, printStartup } from './startup.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '10' }, opens: { type: 'string', default: '5' } } });
const runs = Number(values.runs);
const opens = Number(values.opens);

// One row of the summary: a figure, its target (at most or at least a value) and the load.
const summary = [];
const note = (figure, value, unit, target) => {
  const met = target.max !== undefined ? value <= target.max : value >= target.min;
  summary.push({
    figure,
    value: `${value.toFixed(value < 10 ? 2 : 1)} ${unit}`,
    target: `${target.max !== undefined ? '≤' : '≥'} ${target.max ?? target.min} ${unit}`,
    met: met ? 'yes' : 'NO',
    'load average': loadAverage(),
  });
};

// Modules that animate without end by design, from load: the tetrahedron's and microscope-3d's
// auto-rotation, the origin maps' ripples, the turret's demonstration steps.
const CONTINUOUS = new Set(['materials-tetrahedron', 'materials-origin-map', 'mse-origin-map', 'microscope-3d', 'microscope-turret']);
const idleTarget = (id) => (id === 'catalogue' || id.endsWith('window minimized') ? 1 : CONTINUOUS.has(id) ? 40 : 3);

// Runs a benchmark script of this folder and returns its standard output.
const runBench = (script, args = []) =>
  execFileSync(process.execPath, [fileURLToPath(new URL(script, import.meta.url)), ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 24 });

// What "drawn" means for each kind: the chart has its labels enabled, the map its outline
// paths, the 3D view its scene. Checked inside the module's frame.
const MODULES = [
  { kind: 'chart', id: 'fig-engine-temperature-evolution', drawn: "document.getElementById('chart')?._lfLabels === true" },
  { kind: 'map', id: 'materials-origin-map', drawn: "document.querySelectorAll('svg path').length > 30" },
  { kind: '3D', id: 'microscope-3d', drawn: "typeof SCENE !== 'undefined' && SCENE !== null" },
];

// Clicks the card and reports the click time (epoch ms, taken in the page just before the click).
const CLICK = `
  const card = document.querySelector('[data-anim-id="' + arguments[0] + '"]');
  window.__clickedAt = performance.timeOrigin + performance.now();
  card.click();
  return true;`;
// Inside the frame: once drawn, resolves after the next painted frame with the epoch time.
const DRAWN_AT = `
  const done = arguments[arguments.length - 1];
  const check = () => (${'${drawn}'}) ? requestAnimationFrame(() => done(performance.timeOrigin + performance.now())) : setTimeout(check, 5);
  check();`;

async function openTimes(app, module) {
  const s = app.session;
  const samples = [];
  for (let i = 0; i < opens; i++) {
    await s.switchToFrame(null);
    await s.execute("document.querySelector('nav button')?.click(); return true;");
    await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${module.id}"]') !== null`), 'the catalogue');
    await s.execute(CLICK, module.id);
    const clickedAt = await s.execute('return window.__clickedAt');
    const frame = await waitFor(() => s.find('iframe'), 'the viewer frame');
    await s.switchToFrame(frame);
    const drawnAt = await s.executeAsync(DRAWN_AT.replace('${drawn}', module.drawn));
    samples.push(drawnAt - clickedAt);
  }
  await s.switchToFrame(null);
  return median(samples);
}

// Posts the export request to the open chart's frame, as the viewer does, and times the result.
const EXPORT = `
  const done = arguments[arguments.length - 1];
  const frame = document.querySelector('iframe');
  const started = performance.now();
  addEventListener('message', function onResult(e) {
    if (e.source !== frame.contentWindow || e.data?.type !== 'lf-export-png-result') return;
    removeEventListener('message', onResult);
    done({ ms: performance.now() - started, ok: e.data.ok });
  });
  frame.contentWindow.postMessage({ type: 'lf-export-png' }, new URL(frame.src).origin);`;

const display = await startDisplay();
try {
  const startup = await measureStartup(display, runs);
  const home = makeHome();
  const app = await launchApp(display, home);
  const rows = [];
  try {
    for (const module of MODULES) rows.push({ module: `${module.kind}: ${module.id}`, 'click → drawn (ms, median)': (await openTimes(app, module)).toFixed(0) });
    await openTimes(app, MODULES[0]);
    const exports = [];
    for (let i = 0; i < opens; i++) exports.push(await app.session.executeAsync(EXPORT));
    if (exports.some((e) => !e.ok)) throw new Error('an export failed');
    rows.push({ module: `export: ${MODULES[0].id}`, 'click → drawn (ms, median)': `${median(exports.map((e) => e.ms)).toFixed(0)} (request → PNG)` });
  } finally {
    await app.close();
    await removeHome(home);
  }
  printStartup(startup, runs);
  console.table(rows);
  console.log(`module figures: medians of ${opens} opens in one running app`);
  const [app0, base] = startup;
  note('start-up against the bare engine', app0.shownMs / base.shownMs, '×', { max: 1.0 });
  note('memory against the bare engine', app0.rssMiB / base.rssMiB, '×', { max: 0.7 });
  for (const row of rows) {
    const ms = parseFloat(row['click → drawn (ms, median)']);
    if (row.module.startsWith('export')) note(`${row.module}: request → PNG`, ms, 'ms', { max: 600 });
    else note(`${row.module}: click → drawn`, ms, 'ms', { max: 150 });
  }
} finally {
  await display.stop();
}

for (const row of JSON.parse(runBench('idle.mjs', ['--json-out']))) note(`at rest: ${row.id}`, row.cpu, '% of a core', { max: idleTarget(row.id) });

// "<id>: playback in the stage (…): 58.1 frames/s …" and "<id>: playback in full screen: …".
for (const line of runBench('maps-host.mjs').split('\n')) {
  const m = /^(\S+): playback in (the stage|full screen)\b.*?([\d.]+) frames\/s/.exec(line);
  if (m) note(`${m[1]}: playback in ${m[2]}`, Number(m[3]), 'frames/s', { min: 55 });
}
// "microscope-3d: full screen, dragged, 57.0 frames/s …": the model turned by hand (its own slow
// turn is drawn at about 30 frames/s by design, the turret draws only while it steps).
for (const line of runBench('microscope-host.mjs', ['--fps-only']).split('\n')) {
  const m = /^microscope-3d: full screen, dragged, ([\d.]+) frames\/s/.exec(line);
  if (m) note('microscope-3d: full screen, dragged', Number(m[1]), 'frames/s', { min: 55 });
}
console.table(summary);
