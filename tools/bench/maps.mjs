// Measures the map documents: size on disk (raw and gzip) and, for the origin
// maps, the script time of one comet frame once the lines are played.
//
// Usage: node tools/bench/maps.mjs [--root build/content] [--frames 300]
import { chromium } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { REPO, startServer } from '../../tests/support/serve.mjs';

const { values } = parseArgs({ options: { root: { type: 'string', default: 'build/content' }, frames: { type: 'string', default: '300' } } });
const FRAMES = Number(values.frames);
const DOCS = ['materials-origin-map', 'mse-origin-map', 'xj-enterprise-map'];
const COMET_DOCS = ['materials-origin-map', 'mse-origin-map'];

const kb = (n) => (n / 1024).toFixed(1) + ' KB';
for (const id of DOCS) {
  let text;
  try {
    text = readFileSync(join(REPO, values.root, 'animations', id, 'index.html'));
  } catch {
    continue;
  }
  console.log(`${id}: ${kb(text.length)} (gzip ${kb(gzipSync(text).length)})`);
}

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  for (const id of COMET_DOCS) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 918 } });
    await page.goto(`${server.url}/animations/${id}/index.html`);
    // fxFrame re-requests itself by its global name, so a wrapper sees every frame.
    const times = await page.evaluate(async (frames) => {
      const inner = window.fxFrame;
      const out = [];
      window.fxFrame = (ts) => {
        const t0 = performance.now();
        inner(ts);
        out.push(performance.now() - t0);
      };
      document.getElementById('bPlay').click();
      while (out.length < frames) await new Promise((r) => setTimeout(r, 50));
      return out.slice(10);
    }, FRAMES + 10);
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(3);
    const mean = (times.reduce((s, t) => s + t, 0) / times.length).toFixed(3);
    const lines = await page.evaluate(() => LINES.length);
    console.log(`${id}: comet frame script time over ${times.length} frames, ${lines} lines: median ${at(0.5)} ms, p95 ${at(0.95)} ms, mean ${mean} ms`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
