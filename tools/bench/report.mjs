// The whole performance report in one command: start-up and memory beside the bare-engine
// baseline, executable size, and in the real host the time from a catalogue click to a module
// drawn (a chart, a map and a 3D module) and a chart's export (request to PNG result).
//
// Usage: node tools/bench/report.mjs [--runs 10] [--opens 5]
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';
import { measureStartup, median, printStartup } from './startup.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '10' }, opens: { type: 'string', default: '5' } } });
const runs = Number(values.runs);
const opens = Number(values.opens);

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
  frame.contentWindow.postMessage({ type: 'lf-export-png' }, location.origin);`;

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
} finally {
  await display.stop();
}
