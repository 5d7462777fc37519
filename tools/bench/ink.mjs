// Measures the ink layer with 500 strokes on it, in headless Chromium over lumifa-serve: script
// time per pointer event while drawing a further stroke and while moving the eraser over the
// strokes, the cost of the rarer events (a stroke's end, an erase that removes a stroke and
// repaints), and the JavaScript heap while the layer sits idle with ink on.
//
// Pointer events are dispatched to the layer from the page itself, so the time between
// performance.now() before and after dispatchEvent is exactly the handlers' script time. Chromium
// coarsens performance.now to 0.1 ms, and a loaded machine preempts the page now and then, so
// events are timed in batches of 50: the report gives the median and the best batch's mean per
// event (what the code costs) and the worst single event (what a busy machine adds). A second run
// drives the real input path (CDP mouse events) and divides the browser's own ScriptDuration by
// the events sent.
//
// Usage: node tools/bench/ink.mjs [--root web/public] [--strokes 500] [--points 60] [--idle 10]
//        [--size 1400x918] [--scale 1]   (viewport in CSS pixels; device pixels per CSS pixel)
import { chromium } from '@playwright/test';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { startServer } from '../../tests/support/serve.mjs';

const { values } = parseArgs({
  options: {
    root: { type: 'string' },
    strokes: { type: 'string', default: '500' },
    points: { type: 'string', default: '60' },
    idle: { type: 'string', default: '10' },
    size: { type: 'string', default: '1400x918' },
    scale: { type: 'string', default: '1' },
  },
});
const STROKES = Number(values.strokes);
const POINTS = Number(values.points);
const [WIDTH, HEIGHT] = values.size.split('x').map(Number);
const SCALE = Number(values.scale);

// Runs in the page: times `moves` pointer events of one gesture on the layer (a down, then moves
// of a random walk), and its closing pointerup.
function timeGesture({ moves, seed }) {
  const layer = document.querySelector('[data-ink-layer]');
  const r = layer.getBoundingClientRect();
  let state = seed;
  const random = () => (state = (state * 16807) % 2147483647) / 2147483647;
  const fire = (type, x, y) =>
    layer.dispatchEvent(
      new PointerEvent(type, { pointerId: 1, isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1, pointerType: 'mouse', clientX: x, clientY: y, bubbles: true, cancelable: true }),
    );
  const times = [];
  let x = r.left + r.width / 2;
  let y = r.top + r.height / 2;
  for (let i = 0; i < moves; i++) {
    x = Math.min(r.right - 1, Math.max(r.left + 1, x + (random() - 0.5) * 24));
    y = Math.min(r.bottom - 1, Math.max(r.top + 1, y + (random() - 0.5) * 24));
    const t0 = performance.now();
    fire(i === 0 ? 'pointerdown' : 'pointermove', x, y);
    times.push(performance.now() - t0);
  }
  const t0 = performance.now();
  fire('pointerup', x, y);
  return { times, ended: performance.now() - t0 };
}

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  const page = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT }, deviceScaleFactor: SCALE });
  await page.goto(`${server.url}/index.html`);
  await page.locator('[data-anim-id="xj-enterprise-map"]').click();
  // The module document has an origin of its own: wait on its frame, not through the catalogue.
  await (await (await page.waitForSelector('iframe')).contentFrame()).waitForLoadState('load');
  await page.getByRole('button', { name: '批注' }).click();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;

  // 500 strokes, each ended by its own pointerup.
  const built = await page.evaluate(
    ({ strokes, points }) => {
      const layer = document.querySelector('[data-ink-layer]');
      const r = layer.getBoundingClientRect();
      let seed = 11;
      const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
      const fire = (type, x, y) =>
        layer.dispatchEvent(new PointerEvent(type, { pointerId: 1, isPrimary: true, button: 0, buttons: 1, pointerType: 'mouse', clientX: x, clientY: y, bubbles: true, cancelable: true }));
      const t0 = performance.now();
      for (let s = 0; s < strokes; s++) {
        let x = r.left + random() * r.width;
        let y = r.top + random() * r.height;
        fire('pointerdown', x, y);
        for (let i = 1; i < points; i++) {
          x = Math.min(r.right - 1, Math.max(r.left + 1, x + (random() - 0.5) * 24));
          y = Math.min(r.bottom - 1, Math.max(r.top + 1, y + (random() - 0.5) * 24));
          fire('pointermove', x, y);
        }
        fire('pointerup', x, y);
      }
      return performance.now() - t0;
    },
    { strokes: STROKES, points: POINTS },
  );

  const timed = async (tool, moves) => {
    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: tool, exact: true }).click();
    return page.evaluate(timeGesture, { moves, seed: 3 });
  };
  const report = (what, r) => {
    const moves = r.times.slice(1);
    const batches = [];
    for (let i = 0; i + 50 <= moves.length; i += 50) batches.push(moves.slice(i, i + 50).reduce((a, b) => a + b, 0) / 50);
    batches.sort((a, b) => a - b);
    const median = batches[Math.floor(batches.length / 2)];
    console.log(
      `${what}: ${moves.length} moves, per pointer event ${median.toFixed(3)} ms (median of ${batches.length} batches), best batch ${batches[0].toFixed(3)} ms, worst single event ${Math.max(...moves).toFixed(1)} ms; its pointerup ${r.ended.toFixed(1)} ms`,
    );
  };

  console.log(`ink layer: ${STROKES} strokes of ${POINTS} points drawn in ${built.toFixed(0)} ms (viewport ${WIDTH} × ${HEIGHT}, device scale ${SCALE})`);
  report('pen, drawing a further stroke', await timed('笔', 2000));
  report('highlighter, drawing a further stroke', await timed('荧光笔', 2000));
  // The eraser's moves: nearly every one is a miss that tests all strokes' bounds; a hit removes
  // strokes and repaints the layer.
  // The layer repaints after removals in an animation frame: those frames are timed too.
  await page.evaluate(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.__frames = [];
    window.requestAnimationFrame = (cb) =>
      raf((ts) => {
        const t0 = performance.now();
        cb(ts);
        window.__frames.push(performance.now() - t0);
      });
  });
  // Inked pixels of the pen canvas, to tell how much the eraser took.
  const inked = () =>
    page.evaluate(() => {
      const c = document.querySelectorAll('[data-ink-layer] canvas')[2];
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
      return n;
    });
  const before = await inked();
  report('eraser, moving over the strokes', await timed('橡皮', 1000));
  await page.waitForTimeout(500);
  const frames = await page.evaluate(() => window.__frames);
  console.log(
    `  repaints after erasing: ${frames.length} frames, mean ${(frames.reduce((a, b) => a + b, 0) / Math.max(1, frames.length)).toFixed(1)} ms; inked pen pixels ${before} → ${await inked()}`,
  );

  // The real input path: CDP mouse events, the browser's own script time per event.
  await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '笔', exact: true }).click();
  const box = await page.locator('[data-ink-layer]').boundingBox();
  const s0 = await metric('ScriptDuration');
  const sent = 300;
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: box.x + 100, y: box.y + 100, button: 'left', buttons: 1, clickCount: 1 });
  for (let i = 1; i < sent; i++)
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: box.x + 100 + i * 3, y: box.y + 100 + Math.sin(i / 10) * 80, button: 'left', buttons: 1 });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: box.x + 1000, y: box.y + 100, button: 'left', buttons: 0, clickCount: 1 });
  const s1 = await metric('ScriptDuration');
  console.log(`real mouse input: ${sent} events, ScriptDuration ${(((s1 - s0) * 1000) / sent).toFixed(3)} ms per event (whole page, React included)`);

  // Idle with ink on: the heap after a full collection, at the start and after the idle time.
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const h0 = await heap();
  await page.waitForTimeout(Number(values.idle) * 1000);
  const h1 = await heap();
  console.log(`idle ${values.idle} s with ink on: JS heap ${(h0 / 1e6).toFixed(2)} MB → ${(h1 / 1e6).toFixed(2)} MB (${h1 - h0 >= 0 ? '+' : ''}${((h1 - h0) / 1e3).toFixed(1)} kB)`);
} finally {
  await browser.close();
  await server.stop();
}
