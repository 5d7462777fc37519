// Measures the two 3D microscope documents in headless Chromium on software GL (SwiftShader):
//   start-up  model inflate + container parse + scene + GPU upload (shader compile included),
//             re-run in the loaded page with its own functions on a fresh WebGL2 context;
//   frames    drawn per second by the document's own loop at 1400 × 918, and the cost of one
//             frame's passes, timed to completion on a canvas of the same size, with each of the
//             two antialiasing modes (4× multisampling, fast approximate pass) and on a 64 × 64
//             canvas (what drawing the model costs with next to no pixels);
//   heap      JS allocations made by the document's code while it runs for 10 s after a warm-up
//             (sampling heap profiler, collected objects included).
//
// Usage: node tools/bench/microscope.mjs [--root build/content] [--seconds 10] [--warmup 5]
import { chromium } from '@playwright/test';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { startServer } from '../../tests/support/serve.mjs';
import { frameCostInPage } from './microscope-frame-cost.mjs';

const { values } = parseArgs({
  options: { root: { type: 'string' }, seconds: { type: 'string', default: '10' }, warmup: { type: 'string', default: '5' } },
});
const SECONDS = Number(values.seconds);
const WARMUP = Number(values.warmup);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// In the page: the start-up work, phase by phase, five times; shader sources get a unique
// comment so that every run compiles cold.
async function startupInPage() {
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    const gltf = parseGlb(await inflateB64(GLB_DEFLATED));
    const t1 = performance.now();
    const accRead = accessorReader(gltf);
    const world = evalWorld(gltf.json);
    const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
    const t2 = performance.now();
    const gl = document.createElement('canvas').getContext('webgl2', { antialias: true, alpha: true, premultipliedAlpha: false });
    const t3 = performance.now();
    const saved = { ...SHADERS };
    for (const k of Object.keys(SHADERS)) SHADERS[k] += `\n// run ${i} ${Math.random()}`;
    createRenderer(gl, scene, world, accRead);
    gl.finish();
    Object.assign(SHADERS, saved);
    const t4 = performance.now();
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    runs.push({ decodeParse: t1 - t0, scene: t2 - t1, context: t3 - t2, upload: t4 - t3, total: t1 - t0 + (t2 - t1) + (t4 - t3) });
  }
  return runs;
}

const server = await startServer(values.root);
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
try {
  for (const id of ['microscope-3d', 'microscope-turret']) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 918 } });
    await page.addInitScript(() => {
      window.__frames = 0;
      const clear = WebGL2RenderingContext.prototype.clear;
      WebGL2RenderingContext.prototype.clear = function (mask) {
        window.__frames++;
        return clear.call(this, mask);
      };
    });
    await page.goto(`${server.url}/animations/${id}/index.html`);
    await page.waitForFunction(() => window.__frames > 2);
    // let the loop run long enough for its functions to leave the interpreter
    await page.waitForTimeout(WARMUP * 1000);

    const start = await page.evaluate(startupInPage);
    const pick = (k) => median(start.map((r) => r[k])).toFixed(1);
    console.log(`${id}: start-up (median of 5, ms): inflate+parse ${pick('decodeParse')}, scene ${pick('scene')}, upload+compile ${pick('upload')} → total ${pick('total')} (context creation ${pick('context')}, not included)`);

    const cdp = await page.context().newCDPSession(page);
    await cdp.send('HeapProfiler.enable');
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.startSampling', { samplingInterval: 32, includeObjectsCollectedByMinorGC: true, includeObjectsCollectedByMajorGC: true });
    const f0 = await page.evaluate(() => window.__frames);
    const t0 = Date.now();
    await page.waitForTimeout(SECONDS * 1000);
    const f1 = await page.evaluate(() => window.__frames);
    const fps = (f1 - f0) / ((Date.now() - t0) / 1000);
    const { profile } = await cdp.send('HeapProfiler.stopSampling');
    const byFunction = new Map();
    const walk = (node) => {
      const { functionName, url, lineNumber } = node.callFrame;
      const own = node.selfSize;
      if (own > 0 && url.includes(`/animations/${id}/`)) {
        const key = `${functionName || '(anonymous)'}:${lineNumber + 1}`;
        byFunction.set(key, (byFunction.get(key) ?? 0) + own);
      }
      node.children.forEach(walk);
    };
    walk(profile.head);
    const docBytes = [...byFunction.values()].reduce((a, b) => a + b, 0);
    const top = [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([k, v]) => `${k} ${v} B`).join(', ');
    console.log(`${id}: ${fps.toFixed(1)} frames/s drawn by the page's loop over ${SECONDS} s at 1400 × 918 (${f1 - f0} frames)`);
    console.log(`${id}: JS bytes allocated by the document's code during those ${SECONDS} s: ${docBytes} (${(docBytes / Math.max(1, f1 - f0)).toFixed(1)} B/frame)${top ? ` — ${top}` : ''}`);

    const size = await page.evaluate(() => [document.getElementById('gl').width, document.getElementById('gl').height]);
    for (const [w, h, mode] of [[...size, 'msaa'], [...size, 'fxaa'], [64, 64, 'msaa'], [64, 64, 'fxaa']]) {
      const cost = await page.evaluate(frameCostInPage, { frames: 40, width: w, height: h, mode });
      console.log(`${id}: one frame's passes on a ${w} × ${h} canvas with ${mode}: median ${cost.median.toFixed(1)} ms (≈ ${(1000 / cost.median).toFixed(0)} fps equivalent), min ${cost.min.toFixed(1)}, max ${cost.max.toFixed(1)} ms`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
