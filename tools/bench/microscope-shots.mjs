// Screenshots of both 3D modules' stages at a fixed pose (auto-rotation off), in headless
// Chromium at 1400 × 918, and with --fullscreen the module's own full screen on a 1920 × 1080
// page, for comparing two content trees side by side: e.g. before and after a renderer change,
// antialiased silhouettes included. The pictures are taken at rest, a second after the last frame;
// with --moved after a drag that turns the model away and back to the same pose, so that the
// picture is the one drawn again once the motion has ended.
//
// Usage: node tools/bench/microscope-shots.mjs --out <folder> [--root build/content] [--tag name] [--fullscreen] [--moved]
// writes <folder>/<id>-<tag>[-fullscreen][-moved].png for each module.
import { chromium } from '@playwright/test';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { startServer } from '../../tests/support/serve.mjs';

const { values } = parseArgs({
  options: { root: { type: 'string', default: 'build/content' }, out: { type: 'string' }, tag: { type: 'string', default: 'shot' }, fullscreen: { type: 'boolean' }, moved: { type: 'boolean' } },
});
if (!values.out) throw new Error('give --out <folder>');
mkdirSync(values.out, { recursive: true });
// Each module's home view.
const POSES = [
  ['microscope-3d', '-0.62,0.3'],
  ['microscope-turret', '3.14,0.16'],
];

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  for (const [id, pose] of POSES) {
    const page = await browser.newPage({ viewport: values.fullscreen ? { width: 1920, height: 1080 } : { width: 1400, height: 918 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${server.url}/animations/${id}/index.html?pose=${pose}`);
    await page.waitForFunction(() => typeof SCENE !== 'undefined' && SCENE !== null);
    // A few frames, so a renderer that settles on its antialiasing has done so.
    await page.waitForTimeout(1500);
    if (values.fullscreen) {
      await page.click('#bFs');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForTimeout(1500);
    }
    if (values.moved) {
      const box = await page.locator('#gl').boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      await page.mouse.move(x, y);
      await page.mouse.down();
      for (const dx of [20, 40, 60, 80, 60, 40, 20, 0]) {
        await page.mouse.move(x + dx, y);
        await page.waitForTimeout(30);
      }
      await page.mouse.up();
      await page.waitForTimeout(1000);
    }
    const file = join(values.out, `${id}-${values.tag}${values.fullscreen ? '-fullscreen' : ''}${values.moved ? '-moved' : ''}.png`);
    await page.screenshot({ path: file, clip: await page.locator('#gl').boundingBox(), timeout: 120_000 });
    console.log(`${file}${errors.length ? ` — page errors: ${errors.join('; ')}` : ''}`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
