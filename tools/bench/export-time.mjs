// Measures the PNG export of figure documents: time from the viewer's "lf-export-png" request to
// the module's "lf-export-png-result" message, in headless Chromium through lumifa-serve.
//
// A stand-in viewer page frames each document at 1400 × 918 (the viewer's stage size on a
// 1920 × 1080 window, roughly), posts the request and times the round trip with the page clock.
// Measured: the runtime's sample fixture and every figure module present (animations/fig-*).
//
// Usage: node tools/bench/export-time.mjs [--root build/content] [--runs 10] [--cpu-slowdown 1] [--save <folder>]
// --save writes each document's first exported picture to <folder>/<id>.png, for comparing the
// pictures of two content trees pixel by pixel (e.g. ImageMagick: compare -metric AE a.png b.png null:).
import { chromium } from '@playwright/test';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { REPO, startServer } from '../../tests/support/serve.mjs';
import { buildFigure } from '../../modules/_kinds/figure/generate.mjs';
import { withFrameLink } from '../modules/frame-link.mjs';

const { values } = parseArgs({
  options: {
    root: { type: 'string', default: 'build/content' },
    runs: { type: 'string', default: '10' },
    'cpu-slowdown': { type: 'string', default: '1' },
    save: { type: 'string' },
  },
});
const RUNS = Number(values.runs);
const SLOWDOWN = Number(values['cpu-slowdown']);

const SAMPLE = 'fx-sample';
const sampleHtml = withFrameLink(buildFigure(SAMPLE, join(REPO, 'modules/_runtime/fixtures', SAMPLE)));
const animations = resolve(REPO, values.root, 'animations');
const figures = readdirSync(animations).filter((id) => id.startsWith('fig-') && existsSync(join(animations, id, 'index.html')));

const viewer = (id) => `<!DOCTYPE html><html><body style="margin:0">
<iframe id="m" src="/animations/${id}/index.html" style="width:1400px;height:918px;border:0"></iframe>
<script>
window.exportOnce = (keep) => new Promise((done) => {
  const frame = document.getElementById('m').contentWindow;
  const t0 = performance.now();
  addEventListener('message', function onResult(e) {
    if (e.source !== frame || !e.data || e.data.type !== 'lf-export-png-result') return;
    removeEventListener('message', onResult);
    const png = e.data.ok ? new Uint8Array(e.data.png) : null;
    done({ ms: performance.now() - t0, ok: e.data.ok, bytes: png ? png.length : 0, png: keep && png ? Array.from(png) : undefined });
  });
  frame.postMessage({ type: 'lf-export-png' }, location.origin);
});
</script></body></html>`;

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  console.log(`export round trip, ${RUNS} runs each, CPU slowdown ×${SLOWDOWN}, Chromium ${browser.version()}`);
  for (const id of [SAMPLE, ...figures]) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 918 } });
    await page.route('**/*', (route) => {
      const path = new URL(route.request().url()).pathname;
      if (path === '/bench-viewer.html') return route.fulfill({ contentType: 'text/html; charset=utf-8', body: viewer(id) });
      if (id === SAMPLE && path === `/animations/${SAMPLE}/index.html`) {
        return route.fulfill({ contentType: 'text/html; charset=utf-8', body: sampleHtml });
      }
      return route.fallback();
    });
    if (SLOWDOWN > 1) {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
    }
    await page.goto(`${server.url}/bench-viewer.html`);
    const frame = page.frames().find((f) => f.url().includes(`/animations/${id}/`));
    await frame.waitForFunction(() => document.getElementById('chart')?._lfLabels === true);
    const times = [];
    for (let i = 0; i < RUNS; i++) {
      const r = await page.evaluate((keep) => window.exportOnce(keep), Boolean(values.save) && i === 0);
      if (!r.ok) throw new Error(`${id}: export failed on run ${i + 1}`);
      if (r.png) {
        mkdirSync(values.save, { recursive: true });
        writeFileSync(join(values.save, `${id}.png`), Buffer.from(r.png));
      }
      times.push(r.ms);
    }
    const first = times[0];
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    const ms = (v) => `${Math.round(v)} ms`;
    console.log(`${id.padEnd(40)} first ${ms(first)} · min ${ms(times[0])} · median ${ms(median)} · max ${ms(times.at(-1))}`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
