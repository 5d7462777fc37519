// The frame rate the engine itself allows in the real host (the lumifa executable under Xvfb +
// openbox, driven by WebKitWebDriver): a module frame of the viewer is emptied and given one
// thing that changes every animation frame, and the frames per second are counted — in the
// viewer's stage and with the frame's document in full screen (the window then fills the
// 1920 × 1080 screen). Whatever a module draws, it cannot run faster than this.
//   square  an 8 × 8 px square changes colour (the least a page can change);
//   canvas  a 2D canvas over the whole frame is cleared and stroked (as the maps' comets are);
//   webgl   a WebGL2 canvas over the whole frame is cleared (as a 3D module's frame is at least),
//           transparent with unpremultiplied alpha as the 3D documents' canvas;
//   webgl-premultiplied, webgl-opaque  the same with premultiplied alpha, or without alpha;
//   webgl-half  the same as webgl on a drawing buffer of half the width and height, scaled up;
//   webgl-via-2d  a WebGL2 canvas outside the page, half the size, cleared and copied each frame
//           onto a 2D canvas over the whole frame (drawImage).
//
// Usage: node tools/bench/frame-floor-host.mjs [--seconds 5]
import { parseArgs } from 'node:util';
import { waitFor } from '../../tests/host/harness.mjs';
import { withCatalogue } from './host-app.mjs';
import { describeRate, framesPerSecond, loadAverage } from './cpu.mjs';

const { values } = parseArgs({ options: { seconds: { type: 'string', default: '5' } } });
const SECONDS = Number(values.seconds);
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

// Empties the document and starts a loop that changes one thing of the given kind every frame.
const START = `
  const kind = arguments[0];
  if (window.__stop) window.__stop();
  document.head.querySelectorAll('style, link').forEach((e) => e.remove());
  document.body.replaceChildren();
  document.body.style.cssText = 'margin:0;background:#fff;overflow:hidden';
  const go = document.createElement('button');
  go.id = 'floorFs';
  go.textContent = 'fs';
  go.style.cssText = 'position:fixed;right:0;top:0;z-index:2';
  go.onclick = () => document.documentElement.requestFullscreen();
  document.body.append(go);
  let draw;
  if (kind === 'square') {
    const sq = document.createElement('div');
    sq.style.cssText = 'position:fixed;left:20px;top:20px;width:8px;height:8px';
    document.body.append(sq);
    draw = (n) => { sq.style.background = n % 2 ? '#000' : '#888'; };
  } else {
    const c = document.createElement('canvas');
    c.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh';
    document.body.append(c);
    const scale = kind === 'webgl-half' ? 0.5 : 1;
    const fit = () => { c.width = Math.round(innerWidth * scale); c.height = Math.round(innerHeight * scale); };
    fit();
    addEventListener('resize', fit);
    if (kind === 'canvas') {
      const g = c.getContext('2d');
      draw = (n) => {
        g.clearRect(0, 0, c.width, c.height);
        g.beginPath();
        g.arc(c.width / 2 + 100 * Math.cos(n / 20), c.height / 2, 4, 0, 2 * Math.PI);
        g.fill();
      };
    } else if (kind === 'webgl-via-2d') {
      const off = document.createElement('canvas');
      off.width = Math.round(innerWidth / 2);
      off.height = Math.round(innerHeight / 2);
      const gl = off.getContext('webgl2', { antialias: false, depth: false, alpha: true, premultipliedAlpha: true });
      const g = c.getContext('2d');
      draw = (n) => {
        gl.clearColor(0, 0, 0, (n % 2) * 0.01);
        gl.clear(gl.COLOR_BUFFER_BIT);
        g.clearRect(0, 0, c.width, c.height);
        g.drawImage(off, 0, 0, c.width, c.height);
      };
    } else {
      const gl = c.getContext('webgl2', { antialias: false, depth: false, alpha: kind !== 'webgl-opaque', premultipliedAlpha: kind === 'webgl-premultiplied' });
      draw = (n) => { gl.clearColor(0, 0, 0, (n % 2) * 0.01); gl.clear(gl.COLOR_BUFFER_BIT); };
    }
  }
  window.__frames = 0;
  let on = true;
  const tick = () => { if (!on) return; draw(++window.__frames); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  window.__stop = () => { on = false; };
  return true;`;

const rate = async (s, pid) => describeRate(await framesPerSecond(s, pid, SECONDS));

await withCatalogue(async (app, display) => {
  const s = app.session;
  await s.click(await s.find('[data-anim-id="materials-tetrahedron"]'));
  await s.switchToFrame(await waitFor(() => s.find('iframe'), 'the viewer frame'));
  await waitFor(() => s.execute("return document.readyState === 'complete'"), 'the module frame');
  for (const kind of ['square', 'canvas', 'webgl', 'webgl-premultiplied', 'webgl-opaque', 'webgl-half', 'webgl-via-2d']) {
    await s.execute(START, kind);
    await sleep(1);
    const stage = await rate(s, app.pid);
    await s.click(await s.find('#floorFs'));
    await waitFor(() => s.execute('return document.fullscreenElement !== null && screen.width - innerWidth < 2'), 'full screen');
    await sleep(1);
    const full = await rate(s, app.pid);
    await s.execute('document.exitFullscreen(); return true;');
    await waitFor(() => s.execute('return document.fullscreenElement === null'), 'the end of full screen');
    console.log(`${kind.padEnd(19)}  stage: ${stage}   full screen: ${full}   load average ${loadAverage()}`);
  }
});
