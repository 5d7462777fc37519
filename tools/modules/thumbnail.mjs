// Renders a module document in headless Chromium through lumifa-serve and writes its thumbnail.
//
// Usage: node tools/modules/thumbnail.mjs <id> [--width 1024] [--height 768] [--query export=1]
//          [--ready "<JS expression that becomes true when the page is drawn>"]
//          [--root build/content] [--out <file>]
import { chromium } from '@playwright/test';
import { parseArgs } from 'node:util';
import { join } from 'node:path';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { REPO, startServer } from '../../tests/support/serve.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    width: { type: 'string', default: '1024' },
    height: { type: 'string', default: '768' },
    query: { type: 'string', default: '' },
    ready: { type: 'string', default: 'true' },
    root: { type: 'string' },
    out: { type: 'string' },
  },
});
const [id] = positionals;
const width = Number(values.width);
const height = Number(values.height);
if (!id || !/^[a-z0-9]+(-[a-z0-9]+)*$/.test(id) || !(width > 0) || !(height > 0)) {
  console.error('usage: node tools/modules/thumbnail.mjs <module-id> [--width W] [--height H] [--query Q] [--ready EXPR] [--root DIR] [--out FILE]');
  process.exit(2);
}

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  const url = `${server.url}/animations/${id}/index.html${values.query ? `?${values.query}` : ''}`;
  await page.goto(url, { waitUntil: 'networkidle' });
  await page.waitForFunction(values.ready, undefined, { timeout: 30_000 });
  // Two frames after fonts are in, so the last layout is painted.
  await page.evaluate(async () => {
    await document.fonts.ready;
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  });
  const out = values.out ?? join(REPO, 'modules', id, 'thumb.png');
  await page.screenshot({ path: out });
  console.log(`wrote ${out} (${width} × ${height})`);
} finally {
  await browser.close();
  await server.stop();
}
