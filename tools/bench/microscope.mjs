// Measures the two 3D microscope documents in headless Chromium on software GL (SwiftShader):
//   start-up  base64 decode + container parse + scene + GPU upload (shader compile included),
//             re-run in the loaded page with its own functions on a fresh WebGL2 context;
//   frames    drawn per second by the document's own loop at 1400 × 918, and the cost of one
//             frame's passes timed with gl.finish() on a canvas of the same size;
//   heap      JS allocations made by the document's code while it runs for 10 s after a warm-up
//             (sampling heap profiler, collected objects included).
//
// Usage: node tools/bench/microscope.mjs [--root build/content] [--seconds 10] [--warmup 5]
import { chromium } from '@playwright/test';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, findChromium } from '../../tests/support/chromium.mjs';
import { startServer } from '../../tests/support/serve.mjs';

const { values } = parseArgs({
  options: { root: { type: 'string' }, seconds: { type: 'string', default: '10' }, warmup: { type: 'string', default: '5' } },
});
const SECONDS = Number(values.seconds);
const WARMUP = Number(values.warmup);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// In the page: the start-up work, phase by phase, five times; shader sources get a unique
// comment so that every run compiles cold.
function startupInPage() {
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    const gltf = parseGlb(decodeB64(GLB_B64));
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

// In the page: one frame's passes, timed to completion, on a canvas the size of the document's.
function frameCostInPage(frames) {
  const page = document.getElementById('gl');
  const canvas = document.createElement('canvas');
  canvas.width = page.width;
  canvas.height = page.height;
  const gl = canvas.getContext('webgl2', { antialias: true, alpha: true, premultipliedAlpha: false });
  const gltf = parseGlb(decodeB64(GLB_B64));
  const world = evalWorld(gltf.json);
  const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
  const r = createRenderer(gl, scene, world, accessorReader(gltf));
  const eye = eyeOf([0, 0, 0]);
  const view = mLookAt(eye, scene.center, [0, 1, 0]);
  const proj = mPersp((35 * Math.PI) / 180, canvas.width / canvas.height, 1, cam.dist + 4 * scene.radius);
  const px = new Uint8Array(4);
  const sync = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  r.render(proj, view, eye);
  sync();
  const times = [];
  for (let i = 0; i < frames; i++) {
    const t = performance.now();
    r.render(proj, view, eye);
    sync();
    times.push(performance.now() - t);
  }
  return { width: canvas.width, height: canvas.height, times };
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
    console.log(`${id}: start-up (median of 5, ms): decode+parse ${pick('decodeParse')}, scene ${pick('scene')}, upload+compile ${pick('upload')} → total ${pick('total')} (context creation ${pick('context')}, not included)`);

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

    const cost = await page.evaluate(frameCostInPage, 60);
    const ms = median(cost.times);
    console.log(`${id}: one frame's passes on a ${cost.width} × ${cost.height} canvas: median ${ms.toFixed(1)} ms (≈ ${(1000 / ms).toFixed(0)} fps equivalent), max ${Math.max(...cost.times).toFixed(1)} ms`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
