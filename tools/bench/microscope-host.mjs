// Opens both 3D modules in the real host (the lumifa executable under Xvfb + openbox, driven by
// WebKitWebDriver, through the catalogue's viewer) and reports what WebKitGTK does with them:
// the WebGL2 renderer, whether the model is drawn (dark pixels of a screenshot), and the
// frames per second the document's loop draws, in the viewer's stage and with the module's own
// full-screen button (the window then fills the 1920 × 1080 screen): first as the module moves by
// itself (the microscope's slow auto-rotation is drawn at about 30 frames/s by design, the
// turret draws only while it steps), then while the model is dragged (a pointer held on the
// canvas moves a little at every animation frame), the rate a teacher's turning gets. Counting
// starts after a warm-up. Then, in the default stage's
// size and on 64 × 64, the cost of one frame's passes with each antialiasing mode
// (microscope-frame-cost.mjs): figures that the rest of a loaded machine disturbs less.
//
// Usage: node tools/bench/microscope-host.mjs [--seconds 5] [--warmup 3] [--shots <folder for the screenshots>] [--fps-only] [--floor]
// LUMIFA_BUILD_DIR=<another build folder> measures that build's executable (with --fps-only for
// builds whose documents lack this one's antialiasing code).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { waitFor } from '../../tests/host/harness.mjs';
import { withCatalogue } from './host-app.mjs';
import { frameCostInPage } from './microscope-frame-cost.mjs';
import { describeRate, framesPerSecond, loadAverage } from './cpu.mjs';

const { values } = parseArgs({
  options: { seconds: { type: 'string', default: '5' }, warmup: { type: 'string', default: '3' }, shots: { type: 'string' }, 'fps-only': { type: 'boolean' }, floor: { type: 'boolean' } },
});
const SECONDS = Number(values.seconds);
const WARMUP = Number(values.warmup);
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

// Holds a pointer on the canvas and moves it back and forth by 2 px at every animation frame
// (arguments[0] true), or lets it go.
const DRAG = `
  const canvas = document.getElementById('gl');
  if (!arguments[0]) {
    cancelAnimationFrame(window.__drag);
    canvas.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7, bubbles: true }));
    return true;
  }
  const r = canvas.getBoundingClientRect();
  const x0 = r.x + r.width / 2;
  let x = x0;
  let dir = 1;
  const at = (type) => new PointerEvent(type, { pointerId: 7, clientX: x, clientY: r.y + r.height / 2, bubbles: true });
  canvas.dispatchEvent(at('pointerdown'));
  const step = () => {
    x += 2 * dir;
    if (Math.abs(x - x0) > 200) dir = -dir;
    canvas.dispatchEvent(at('pointermove'));
    window.__drag = requestAnimationFrame(step);
  };
  window.__drag = requestAnimationFrame(step);
  return true;`;

// The frame rate while the model is dragged.
async function draggedRate(s, pid) {
  await s.execute(DRAG, true);
  await sleep(1);
  const rate = await framesPerSecond(s, pid, SECONDS);
  await s.execute(DRAG, false);
  return rate;
}

await withCatalogue(async (app, display) => {
  const s = app.session;
  for (const id of ['microscope-3d', 'microscope-turret']) {
    await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${id}"]') !== null`), `the ${id} card`);
    await s.click(await s.find(`[data-anim-id="${id}"]`));
    const frame = await waitFor(() => s.find('iframe'), 'the viewer frame');
    await s.switchToFrame(frame);
    await waitFor(() => s.execute('return typeof SCENE !== "undefined" && SCENE !== null'), `${id} to start`);
    const info = await s.execute(`
      const canvas = document.getElementById('gl');
      const gl = canvas && canvas.getContext('webgl2');
      if (!gl) return { webgl2: false, message: document.querySelector('.nogl')?.textContent };
      const ext = gl.getExtension('WEBGL_debug_renderer_info');
      window.__frames = 0;
      const clear = gl.clear;
      gl.clear = function (mask) { if (mask & gl.DEPTH_BUFFER_BIT) window.__frames++; return clear.call(this, mask); };
      return { webgl2: true, renderer: ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER),
               version: gl.getParameter(gl.VERSION), bitmap: [canvas.width, canvas.height] };`);
    if (!info.webgl2) {
      console.log(`${id}: no WebGL2 in the host — "${info.message}"`);
      continue;
    }
    await sleep(WARMUP);
    const fps = await framesPerSecond(s, app.pid, SECONDS);
    const canvasBox = await s.execute(`const r = document.getElementById('gl').getBoundingClientRect(); return [r.x, r.y, r.width, r.height];`);
    const png = await s.screenshot();
    if (values.shots) writeFileSync(join(values.shots, `${id}-host.png`), png);
    // The screenshot shows the whole window: crop the canvas out of it in the top document.
    await s.switchToFrame(null);
    const px = await s.executeAsync(
      `const [b64, box] = arguments;
       const done = arguments[arguments.length - 1];
       const f = document.querySelector('iframe').getBoundingClientRect();
       const img = new Image();
       img.onload = () => {
         const k = img.naturalWidth / window.innerWidth;
         const c = document.createElement('canvas');
         c.width = Math.round(box[2] * k);
         c.height = Math.round(box[3] * k);
         const g = c.getContext('2d');
         g.drawImage(img, (f.x + box[0]) * k, (f.y + box[1]) * k, c.width, c.height, 0, 0, c.width, c.height);
         const d = g.getImageData(0, 0, c.width, c.height).data;
         let dark = 0;
         for (let i = 0; i < d.length; i += 4) if (0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2] < 150) dark++;
         done({ dark: dark / (d.length / 4), size: [c.width, c.height] });
       };
       img.onerror = () => done({ error: 'screenshot did not decode' });
       img.src = 'data:image/png;base64,' + b64;`,
      png.toString('base64'),
      canvasBox,
    );
    console.log(
      `${id}: WebGL2 "${info.version}" on "${info.renderer}", bitmap ${info.bitmap.join(' × ')}; ` +
        `${describeRate(fps)}, load average ${loadAverage()}; dark pixels ${(100 * px.dark).toFixed(1)} % of the ${px.size?.join(' × ')} canvas (an empty stage has none)`,
    );
    await s.switchToFrame(await s.find('iframe'));
    console.log(`${id}: dragged, ${describeRate(await draggedRate(s, app.pid))}, load average ${loadAverage()}`);
    for (const [w, h] of values['fps-only'] ? [] : [info.bitmap, [64, 64]]) {
      const costs = [];
      for (const mode of ['msaa', 'fxaa']) {
        const c = await s.execute(`return (${frameCostInPage})(arguments[0]);`, { frames: 30, width: w, height: h, mode });
        costs.push(`${mode} ${c.median.toFixed(1)} ms (${c.min.toFixed(1)}–${c.max.toFixed(1)})`);
      }
      console.log(`${id}: one frame's passes on ${w} × ${h}, median (min–max) of 30: ${costs.join(', ')}`);
    }
    if (values.floor) {
      // The same loop with the model's draw calls skipped (clears and the antialiasing pass stay):
      // what a frame costs the engine around the scene, the floor for any renderer change.
      const P = 'WebGL2RenderingContext.prototype';
      await s.execute(`window.__drawElements = ${P}.drawElements; ${P}.drawElements = function () {}; return true;`);
      await sleep(1);
      console.log(`${id}: without the model's draw calls, ${describeRate(await framesPerSecond(s, app.pid, SECONDS))}, load average ${loadAverage()}`);
      await s.execute(`${P}.drawElements = window.__drawElements; return true;`);
    }
    await s.click(await s.find('#bFs'));
    await waitFor(() => s.execute('return document.fullscreenElement !== null && screen.width - innerWidth < 2'), `${id} in full screen`);
    await sleep(WARMUP);
    const fsFps = await framesPerSecond(s, app.pid, SECONDS);
    const fsBitmap = await s.execute("const c = document.getElementById('gl'); return [c.width, c.height];");
    if (values.shots) writeFileSync(join(values.shots, `${id}-host-fullscreen.png`), await s.screenshot());
    console.log(`${id}: full screen, bitmap ${fsBitmap.join(' × ')}; ${describeRate(fsFps)}, load average ${loadAverage()}`);
    console.log(`${id}: full screen, dragged, ${describeRate(await draggedRate(s, app.pid))}, load average ${loadAverage()}`);
    await s.execute('document.exitFullscreen(); return true;');
    await waitFor(() => s.execute('return document.fullscreenElement === null'), `${id} out of full screen`);
    await s.switchToFrame(null);
    await s.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.includes('返回目录')).click(); return true;`);
  }
});
