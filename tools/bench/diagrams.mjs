// Measures the two diagram documents while they animate: script time per animation frame and
// whether any DOM node is created or removed after load.
//
// The tetrahedron is measured while it auto-rotates, the clock during demo playback. Frame
// time is taken two ways: the time inside every requestAnimationFrame callback (performance.now,
// which Chromium coarsens to about 0.1 ms, so only the mean is meaningful), and the browser's own
// ScriptDuration over the same window divided by the frames run.
//
// Usage: node tools/bench/diagrams.mjs [--root build/content] [--seconds 10]
import { chromium } from '@playwright/test';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { startServer } from '../../tests/support/serve.mjs';

const { values } = parseArgs({
  options: { root: { type: 'string', default: 'build/content' }, seconds: { type: 'string', default: '10' } },
});
const SECONDS = Number(values.seconds);

const DOCS = [
  { id: 'materials-tetrahedron', what: 'auto-rotation', start: () => {} },
  { id: 'geologic-24-hour-clock', what: 'demo playback', start: () => document.getElementById('bPlay').click() },
];

// Runs in the page before its own scripts: times every frame callback and records every node
// the page adds or takes away after load.
function instrument() {
  const frames = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      const t0 = performance.now();
      cb(ts);
      if (window.__bench) frames.push(performance.now() - t0);
    });
  window.__bench = null;
  window.__benchStart = () => {
    const initial = [];
    const walker = document.createTreeWalker(document.documentElement);
    for (let n = walker.currentNode; n; n = walker.nextNode()) initial.push(n);
    const known = new Set(initial);
    const created = new Set();
    new MutationObserver((records) => {
      for (const r of records) r.addedNodes.forEach((n) => known.has(n) || created.add(n));
    }).observe(document.documentElement, { childList: true, subtree: true });
    frames.length = 0;
    window.__bench = { initial, created };
  };
  window.__benchEnd = () => {
    const { initial, created } = window.__bench;
    return { frames: frames.slice(), created: created.size, removed: initial.filter((n) => !n.isConnected).length };
  };
}

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  for (const doc of DOCS) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 918 } });
    await page.addInitScript(instrument);
    await page.goto(`${server.url}/animations/${doc.id}/index.html`);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const scriptTime = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;

    const nodesAtStart = await page.evaluate(() => document.getElementsByTagName('*').length);
    await page.evaluate(() => window.__benchStart());
    await page.evaluate(doc.start);
    const s0 = await scriptTime();
    const counts = [];
    for (let s = 0; s < SECONDS; s++) {
      await page.waitForTimeout(1000);
      counts.push(await page.evaluate(() => document.getElementsByTagName('*').length));
    }
    const s1 = await scriptTime();
    const r = await page.evaluate(() => window.__benchEnd());

    const f = r.frames;
    const mean = f.reduce((a, b) => a + b, 0) / f.length;
    const sorted = f.slice().sort((a, b) => a - b);
    const p95 = sorted[Math.floor(0.95 * (sorted.length - 1))];
    const max = sorted[sorted.length - 1];
    const perFrame = ((s1 - s0) * 1000) / f.length;
    console.log(`${doc.id} (${doc.what}, ${SECONDS} s, ${f.length} frames)`);
    console.log(`  frame callback: mean ${mean.toFixed(3)} ms, p95 ${p95.toFixed(3)} ms, max ${max.toFixed(3)} ms`);
    console.log(`  all script time per frame (ScriptDuration): ${perFrame.toFixed(3)} ms`);
    console.log(`  elements: ${nodesAtStart} at load, each second ${[...new Set(counts)].join('/')}; ` +
      `nodes created ${r.created}, removed ${r.removed}`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
