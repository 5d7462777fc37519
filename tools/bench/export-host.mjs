// Click → file written for a chart's 2500 × 1795 PNG export in the real host (the lumifa
// executable under Xvfb + openbox, driven by WebKitWebDriver), for the viewer's 导出图片 and the
// chart's own 导出PNG, and the host main thread's longest stall meanwhile.
//
// Each run clicks the button (a script click, the time taken in the page), waits for the save
// dialog, presses Return at once (the suggested name in the Pictures folder) and waits for the
// button to report the file as written. "total" is click → reported; "without dialog" leaves out
// the time the dialog was up (from it being seen to Return). "stall" is the longest stretch in
// which the host's main thread was busy on the CPU (at least 80 % of each 2 ms sample) or
// waiting on the disk, from /proc/<pid>/task/<pid>/schedstat and stat, sampled by a worker thread.
//
// Usage: node tools/bench/export-host.mjs [--runs 5] [--chart fig-cutting-tool-speed] [--buttons viewer,chart]
// LUMIFA_APP=<path to a lumifa executable> measures another build (e.g. /work/main/build/lumifa).
import { readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { Worker } from 'node:worker_threads';
import { PICTURES, waitFor, xdotool } from '../../tests/host/harness.mjs';
import { click, visibleWindows } from '../../tests/host/ui.mjs';
import { withCatalogue } from './host-app.mjs';

const { values } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    chart: { type: 'string', default: 'fig-cutting-tool-speed' },
    buttons: { type: 'string', default: 'viewer,chart' },
  },
});
const RUNS = Number(values.runs);
const BUTTONS = values.buttons.split(',');
const SAMPLE_MS = 2;

// Samples a thread's CPU time and state until told to stop; posts the longest busy stretch (ms)
// between `from` and `to` (epoch ms) when asked.
const SAMPLER = `
const { parentPort, workerData } = require('node:worker_threads');
const { readFileSync } = require('node:fs');
const { pid, every } = workerData;
const pause = new Int32Array(new SharedArrayBuffer(4));
let samples = [];
let running = true;
parentPort.on('message', (m) => {
  if (m.stop) running = false;
  if (m.longest) {
    let longest = 0, start = null, last = null;
    for (const s of samples) {
      if (s.t < m.from || s.t > m.to) continue;
      if (last) {
        const busy = (s.cpu - last.cpu) / 1e6 >= 0.8 * (s.t - last.t) || s.disk;
        if (busy) start ??= last.t;
        else start = null;
        if (start !== null) longest = Math.max(longest, s.t - start);
      }
      last = s;
    }
    samples = samples.filter((s) => s.t > m.to);
    parentPort.postMessage(longest);
  }
});
function sample() {
  if (!running) return;
  try {
    const cpu = Number(readFileSync('/proc/' + pid + '/task/' + pid + '/schedstat', 'utf8').split(' ')[0]);
    const stat = readFileSync('/proc/' + pid + '/task/' + pid + '/stat', 'utf8');
    const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
    samples.push({ t: Date.now(), cpu, disk: state === 'D' });
  } catch { running = false; return; }
  Atomics.wait(pause, 0, 0, every);
  setImmediate(sample);
}
sample();
`;

function sampler(pid) {
  const worker = new Worker(SAMPLER, { eval: true, workerData: { pid, every: SAMPLE_MS } });
  return {
    longest: (from, to) => new Promise((resolve) => {
      worker.once('message', resolve);
      worker.postMessage({ longest: true, from, to });
    }),
    stop: () => worker.terminate(),
  };
}

// The button to press, in the document that holds it, and the text it shows once the file is written.
const BUTTON = {
  viewer: { inFrame: false, find: `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '导出图片')`, done: '✓ 已导出' },
  chart: { inFrame: true, find: `[...document.querySelectorAll('.btnrow button')].find((b) => b.textContent === '导出PNG')`, done: '✓ 已下载' },
};

async function exportOnce(app, which, pictures) {
  const button = BUTTON[which];
  await app.session.switchToFrame(null);
  if (button.inFrame) await app.session.switchToFrame(await app.session.find('iframe'));
  await waitFor(() => app.session.execute(`return Boolean(${button.find})`), `the ${which} button`);
  // Records when the button first shows that the file is written (the page's clock is the epoch).
  const clicked = await app.session.execute(
    `const button = ${button.find};
     window.__written = null;
     const seen = new MutationObserver(() => {
       if (button.textContent.trim() === arguments[0]) { window.__written = Date.now(); seen.disconnect(); }
     });
     seen.observe(button, { childList: true, characterData: true, subtree: true });
     const at = Date.now();
     button.click();
     return at;`,
    button.done,
  );
  const main = await app.window();
  const dialog = await waitFor(async () => (await visibleWindows(app)).find((w) => w !== main), 'the save dialog', 120_000, 10);
  const shown = Date.now();
  await xdotool(app.display, 'windowactivate', '--sync', dialog);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
  const answered = Date.now();
  const written = await waitFor(() => app.session.execute('return window.__written'), 'the file to be reported written', 120_000, 10);
  const files = readdirSync(pictures).filter((f) => f.endsWith('.png'));
  if (files.length !== 1) throw new Error(`expected one exported file, found ${files.join(', ') || 'none'}`);
  const bytes = statSync(join(pictures, files[0])).size;
  rmSync(join(pictures, files[0]));
  return { clicked, shown, answered, written, bytes };
}

const ms = (v) => `${Math.round(v)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

await withCatalogue(async (app, display, home) => {
  const pictures = join(home, PICTURES);
  await click(app, `[data-anim-id="${values.chart}"]`);
  const frame = await waitFor(() => app.session.find('iframe'), 'the viewer');
  await app.session.switchToFrame(frame);
  await waitFor(() => app.session.execute(`return document.getElementById('chart')?._lfLabels === true`), 'the chart');
  await new Promise((r) => setTimeout(r, 1000));
  const stalls = sampler(app.pid);
  try {
    console.log(`${process.env.LUMIFA_APP || 'build/lumifa'}: ${values.chart}, ${RUNS} runs per button`);
    for (const which of BUTTONS) {
      const totals = [];
      const working = [];
      const longest = [];
      let bytes = 0;
      for (let i = 0; i < RUNS; i++) {
        const t = await exportOnce(app, which, pictures);
        totals.push(t.written - t.clicked);
        working.push(t.written - t.clicked - (t.answered - t.shown));
        longest.push(await stalls.longest(t.clicked, t.written));
        bytes = t.bytes;
      }
      console.log(
        `${which.padEnd(6)} total median ${ms(median(totals))} · without dialog median ${ms(median(working))} (min ${ms(Math.min(...working))}) · ` +
          `main-thread stall median ${ms(median(longest))}, max ${ms(Math.max(...longest))} · file ${(bytes / 1024).toFixed(0)} KiB`,
      );
    }
  } finally {
    await stalls.stop();
  }
});
