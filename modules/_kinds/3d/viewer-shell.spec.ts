import { test, expect } from '../../../tests/browser/fixtures';
import { readModules } from '../../../tools/modules/modules.mjs';
import { camera, canvasCentre, countFrames, framesDrawn, open } from './helpers';

// The shell is the same generated code in every 3D document; the viewer stands for all except
// where the document matters.
const DOC = 'microscope-3d';
const THREE_D: string[] = readModules().filter((m: { record: { kind: string } }) => m.record.kind === '3d').map((m: { id: string }) => m.id);

test.use({ viewport: { width: 640, height: 600 } });

function bitmap(page: import('@playwright/test').Page) {
  return page.locator('#gl').evaluate((c: HTMLCanvasElement) => ({ w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight }));
}

test.describe('viewer shell', () => {
  test('caps the bitmap at twice the CSS size and follows real full screen in and out', async ({ browser }) => {
    const context = await browser.newContext({ viewport: { width: 640, height: 600 }, deviceScaleFactor: 3 });
    const page = await context.newPage();
    await open(page, DOC, '?pose=0,0.3');
    const normal = await bitmap(page);
    expect([normal.w, normal.h]).toEqual([Math.round(normal.cw * 2), Math.round(normal.ch * 2)]);

    await page.locator('#bFs').click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement?.id)).toBe('stage');
    await page.clock.runFor(100);
    await expect.poll(async () => (await bitmap(page)).ch).toBeGreaterThan(normal.ch);
    const full = await bitmap(page);
    expect([full.w, full.h]).toEqual([Math.round(full.cw * 2), Math.round(full.ch * 2)]);
    await expect(page.locator('#bFs')).toHaveText('全屏');

    await page.locator('#bFs').click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement)).toBeNull();
    await page.clock.runFor(100);
    await expect.poll(async () => (await bitmap(page)).w).toBe(normal.w);
    await context.close();
  });

  test('draws a moving picture on about 1280 × 720 pixels and the still one at full size', async ({ browser }) => {
    // Twice 980 × 668 CSS pixels: a buffer of 2.6 million pixels at full size.
    const context = await browser.newContext({ viewport: { width: 1400, height: 918 }, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await open(page, DOC);
    // The buffer's width at every drawn frame.
    const widths = () => page.evaluate(() => (window as unknown as { widths_: number[] }).widths_);
    await page.evaluate(() => {
      const w = window as unknown as { widths_: number[] };
      w.widths_ = [];
      const gl = (document.getElementById('gl') as HTMLCanvasElement).getContext('webgl2')!;
      const clear = gl.clear.bind(gl);
      gl.clear = (mask: number) => {
        if (mask & gl.DEPTH_BUFFER_BIT) w.widths_.push(gl.drawingBufferWidth);
        clear(mask);
      };
    });
    const expectCoarse = async (what: string) => {
      const b = await bitmap(page);
      expect(b.w * b.h, what).toBeLessThanOrEqual(1280 * 720 * 1.002);
      expect(b.w * b.h, what).toBeGreaterThan(1280 * 720 * 0.99);
      expect(Math.abs(b.w / b.h - b.cw / b.ch), what).toBeLessThan(0.005);
    };
    const expectFull = async (what: string) => {
      const b = await bitmap(page);
      expect([b.w, b.h], what).toEqual([Math.round(b.cw * 2), Math.round(b.ch * 2)]);
    };
    // Auto-rotation turns the model from the start.
    await page.clock.runFor(300);
    await expectCoarse('turning');
    // Switched off, the picture holds still and is drawn once more at full size after 120 ms.
    await page.locator('#bAuto').click();
    await page.clock.runFor(60);
    await expectCoarse('just stopped');
    await page.clock.runFor(200);
    await expectFull('at rest');
    const drawn = (await widths()).length;
    await page.clock.runFor(2000);
    expect((await widths()).length, 'frames at rest').toBe(drawn);

    // A drag moves the camera: coarse while it moves, full size once it has held still.
    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.down();
    for (let i = 1; i <= 4; i++) {
      await page.mouse.move(c.x + 15 * i, c.y);
      await page.clock.runFor(16);
    }
    await page.mouse.up();
    await page.clock.runFor(60);
    await expectCoarse('just dragged');
    await page.clock.runFor(200);
    await expectFull('after the drag');
    const during = (await widths()).slice(drawn);
    expect(during.slice(0, -1).every((w) => w < 1800), during.join()).toBe(true);
    expect(during.length).toBeGreaterThanOrEqual(3);
    await context.close();
  });

  test('antialiases silhouettes in both modes without shifting or darkening the picture', async ({ page }) => {
    await open(page, DOC, '?pose=-0.62,0.3');
    const result = await page.evaluate(async () => {
      const glb = await inflateB64(GLB_DEFLATED);
      // One frame of the home view drawn plainly and through each antialiasing mode, read back.
      const draw = (mode: 'msaa' | 'fxaa' | null) => {
        const canvas = document.createElement('canvas');
        canvas.width = 480;
        canvas.height = 320;
        const gl = canvas.getContext('webgl2', { antialias: false, depth: mode === null, alpha: true, premultipliedAlpha: false, preserveDrawingBuffer: true })!;
        const gltf = parseGlb(glb);
        const world = evalWorld(gltf.json);
        const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
        const r = createRenderer(gl, scene, world, accessorReader(gltf));
        const eye = eyeOf([0, 0, 0]);
        const aa = mode ? createAntialias(gl, mode) : null;
        aa?.begin();
        r.render(mPersp((35 * Math.PI) / 180, 1.5, 1, cam.dist + 4 * scene.radius), mLookAt(eye, scene.center, [0, 1, 0]), eye);
        aa?.end();
        const px = new Uint8Array(480 * 320 * 4);
        gl.readPixels(0, 0, 480, 320, gl.RGBA, gl.UNSIGNED_BYTE, px);
        gl.getExtension('WEBGL_lose_context')?.loseContext();
        return px;
      };
      // Pixels whose neighbour to the right goes from background to opaque model (or back).
      const silhouetteSteps = (px: Uint8Array, partial: boolean) => {
        let n = 0;
        for (let i = 3; i < px.length - 4; i += 4) {
          const a = px[i];
          if (partial ? a > 24 && a < 232 : (a === 0 && px[i + 4] === 255) || (a === 255 && px[i + 4] === 0)) n++;
        }
        return n;
      };
      const plain = draw(null);
      const out: Record<string, { partial: number; meanDiff: number }> = {};
      for (const mode of ['msaa', 'fxaa'] as const) {
        const px = draw(mode);
        let diff = 0;
        for (let i = 0; i < px.length; i++) diff += Math.abs(px[i] - plain[i]);
        out[mode] = { partial: silhouetteSteps(px, true), meanDiff: diff / px.length };
      }
      return { plainSteps: silhouetteSteps(plain, false), plainPartial: silhouetteSteps(plain, true), ...out, chosen: antialiasModeFor(document.createElement('canvas').getContext('webgl2')!) };
    });
    // The plain picture has hard steps from background to model; antialiasing turns them into
    // partly covered pixels, and changes the picture only along edges.
    expect(result.plainSteps).toBeGreaterThan(400);
    for (const mode of ['msaa', 'fxaa'] as const) {
      expect(result[mode].partial).toBeGreaterThan(result.plainPartial + 0.5 * result.plainSteps);
      expect(result[mode].meanDiff).toBeLessThan(3);
    }
    // Chromium renders WebGL in software here (SwiftShader): the cheaper pass is chosen.
    expect(result.chosen).toBe('fxaa');
  });

  test('multisampling gives way to the cheaper pass only when frames keep coming slowly', async ({ page }) => {
    await open(page, DOC, '?pose=-0.62,0.3');
    const modes = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2')!;
      // Intervals between animation frames (ms) fed to a loop that starts multisampled.
      const runs: Record<string, number[]> = {
        'steady 60 Hz': Array(40).fill(16.7),
        'steady 30 Hz': Array(10).fill(33),
        'a few hitches at 60 Hz': Array.from({ length: 40 }, (_, i) => (i % 4 === 0 ? 80 : 16.7)),
        'too few slow frames to judge': Array(9).fill(50),
      };
      const out: Record<string, string> = {};
      for (const [name, intervals] of Object.entries(runs)) {
        const aa = createAntialias(gl, 'msaa');
        for (const ms of intervals) aa.observe(ms);
        out[name] = aa.mode();
      }
      return out;
    });
    expect(modes).toEqual({ 'steady 60 Hz': 'msaa', 'steady 30 Hz': 'fxaa', 'a few hitches at 60 Hz': 'msaa', 'too few slow frames to judge': 'msaa' });
  });

  test('a warming-up document draws approximately until two frame intervals have passed, then multisamples', async ({ page }) => {
    await open(page, DOC, '?pose=-0.62,0.3');
    const seen = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2')!;
      const out: Record<string, string[]> = {};
      for (const [name, mode] of [['multisampled', 'msaa'], ['approximate', 'fxaa']] as const) {
        const aa = createAntialias(gl, mode, { warmUp: true });
        const modes = [aa.mode()];
        // The warm-up's slow intervals (the first multisampled frame pays the first resolve) are
        // not judged: nine more slow ones are too few to switch.
        for (const ms of [90, 90, ...Array(9).fill(50)]) {
          aa.observe(ms);
          modes.push(aa.mode());
        }
        out[name] = modes.slice(0, 4).concat(modes[modes.length - 1]);
      }
      return out;
    });
    expect(seen).toEqual({ multisampled: ['fxaa', 'fxaa', 'msaa', 'msaa', 'msaa'], approximate: ['fxaa', 'fxaa', 'fxaa', 'fxaa', 'fxaa'] });
  });

  test('a frame kept to the scene\'s screen rectangle is the same picture as one drawn whole', async ({ page }) => {
    await open(page, DOC, '?pose=-0.62,0.3');
    const result = await page.evaluate(async () => {
      const glb = await inflateB64(GLB_DEFLATED);
      // The viewer stage's proportions (978 × 496).
      const W = 640;
      const H = 324;
      const canvas = document.createElement('canvas');
      canvas.width = W;
      canvas.height = H;
      const gl = canvas.getContext('webgl2', { antialias: false, depth: false, alpha: true, premultipliedAlpha: false, preserveDrawingBuffer: true })!;
      const gltf = parseGlb(glb);
      const world = evalWorld(gltf.json);
      const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
      const r = createRenderer(gl, scene, world, accessorReader(gltf));
      const out: Record<string, unknown> = {};
      for (const mode of ['fxaa', 'msaa'] as const) {
        const aa = createAntialias(gl, mode);
        const frame = (yaw: number, pitch: number, distR: number, restricted: boolean) => {
          const d = distR * scene.radius;
          const c = scene.center;
          const eye = [c[0] + d * Math.cos(pitch) * Math.sin(yaw), c[1] + d * Math.sin(pitch), c[2] + d * Math.cos(pitch) * Math.cos(yaw)];
          const view = mLookAt(eye, c, [0, 1, 0]);
          const proj = mPersp((35 * Math.PI) / 180, W / H, 0.05 * scene.radius, d + 4 * scene.radius);
          const rect = restricted ? Array.from(r.screenRect(proj, view, W, H)) : null;
          aa.begin(rect ?? undefined);
          r.render(proj, view, eye);
          aa.end();
          const px = new Uint8Array(W * H * 4);
          gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, px);
          return { px, rect };
        };
        // Poses (yaw, pitch, distance in radii): the home view, from above, from below the stage, and so close that the box
        // reaches behind the eye. Each restricted frame follows a whole one of another pose, so
        // stale pixels left outside the rectangle would show.
        const poses: [number, number, number][] = [[-0.62, 0.3, 3.8], [0.4, 1.3, 3.5], [2.6, -0.2, 3], [0.9, 0.2, 0.6]];
        const rows = poses.map(([yaw, pitch, distR], i) => {
          const whole = frame(yaw, pitch, distR, false).px;
          const [oy, op, od] = poses[(i + 1) % poses.length];
          frame(oy, op, od, false);
          const { px, rect } = frame(yaw, pitch, distR, true);
          let differing = 0;
          let painted = 0;
          for (let k = 0; k < px.length; k += 4) {
            if (whole[k + 3] > 0) painted++;
            if (px[k] !== whole[k] || px[k + 1] !== whole[k + 1] || px[k + 2] !== whole[k + 2] || px[k + 3] !== whole[k + 3]) differing++;
          }
          return { pose: [yaw, pitch, distR], differing, painted, area: rect![2] * rect![3] };
        });
        out[mode] = rows;
      }
      gl.getExtension('WEBGL_lose_context')?.loseContext();
      return out as Record<'fxaa' | 'msaa', { pose: number[]; differing: number; painted: number; area: number }[]>;
    });
    for (const mode of ['fxaa', 'msaa'] as const) {
      for (const row of result[mode]) {
        expect(row.painted, `${mode} ${row.pose}`).toBeGreaterThan(1000);
        expect(row.differing, `${mode} ${row.pose}`).toBe(0);
      }
    }
    // At the home view the rectangle is a fraction of the buffer; in the closest view all of it.
    expect(result.fxaa[0].area).toBeLessThan(0.75 * 640 * 324);
    expect(result.fxaa[3].area).toBe(640 * 324);
  });

  test('falls back to the fixed overlay when full screen is refused, and back out', async ({ page }) => {
    await open(page, DOC, '?pose=0,0.3', () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new Error('refused'));
    });
    const before = await bitmap(page);
    await page.locator('#bFs').click();
    await expect(page.locator('#wrap')).toHaveClass(/\bfixed\b/);
    await page.clock.runFor(100);
    const box = (await page.locator('#stage').boundingBox())!;
    expect([box.x, box.y, box.width, box.height]).toEqual([0, 0, 640, 600]);
    const fixed = await bitmap(page);
    expect(fixed.ch).toBeGreaterThan(before.ch);
    expect([fixed.w, fixed.h]).toEqual([fixed.cw, fixed.ch]);
    await expect(page.locator('#bFs')).toHaveText('全屏');
    await page.keyboard.press('Escape');
    await expect(page.locator('#wrap')).toHaveClass(/\bfixed\b/);
    await page.locator('#bFs').click();
    await expect(page.locator('#wrap')).not.toHaveClass(/\bfixed\b/);
    await page.clock.runFor(100);
    expect(await bitmap(page)).toEqual(before);
  });

  test('says so when the embedded model cannot be read', async ({ page }) => {
    const errors = await open(page, DOC, '', () => {
      (window as any).DecompressionStream = class {
        constructor() {
          throw new TypeError('no decompression here');
        }
      };
    });
    await expect(page.locator('#gl')).toHaveCount(0);
    await expect(page.locator('.stage > p.nogl')).toHaveText('无法读取内嵌的 3D 模型数据，无法显示 3D 模型。');
    expect(await page.evaluate(() => SCENE)).toBeNull();
    expect(errors).toEqual([]);
  });

  for (const id of THREE_D) {
    test(`${id} says so when WebGL2 is missing and keeps its buttons inert`, async ({ page }) => {
      const errors = await open(page, id, '', () => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, type: string, ...rest: unknown[]) {
          return type === 'webgl2' ? null : get.call(this, type, ...(rest as []));
        } as typeof get;
      });
      await expect(page.locator('#gl')).toHaveCount(0);
      await expect(page.locator('.stage > p.nogl')).toHaveText('当前环境不支持 WebGL2，无法显示 3D 模型。');
      await expect(page.locator('.nogl')).toHaveCSS('text-align', 'center');
      for (const b of await page.locator('.kbtn').all()) await b.click();
      await page.clock.runFor(3000);
      await expect(page.locator('#wrap')).not.toHaveClass(/\bfixed\b/);
      await expect(page.locator('.kbtn.on')).toHaveCount(1);
      expect(errors).toEqual([]);
    });
  }

  test('draws the slow turn at every other animation frame at its full speed, with never more than one frame request pending', async ({ page }) => {
    test.slow();
    await page.addInitScript(countFrames);
    await open(page, DOC, '', () => {
      const w = window as unknown as { pending: number; maxPending: number };
      w.pending = 0;
      w.maxPending = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => {
        w.pending++;
        w.maxPending = Math.max(w.maxPending, w.pending);
        return raf((t) => {
          w.pending--;
          cb(t);
        });
      };
    });
    const count = () => framesDrawn(page);
    const rate = async () => {
      const a = await count();
      const yaw = (await camera(page)).yaw;
      await page.clock.runFor(1000);
      return { frames: (await count()) - a, turned: (await camera(page)).yaw - yaw };
    };
    const first = (await rate()).frames;
    await page.clock.runFor(2000);
    const { frames: later, turned } = await rate();
    // One draw per two 16 ms animation frames, plus the rare 50 ms timer tick that finds the
    // loop late; a second loop chain would add a whole frame rate.
    for (const r of [first, later]) {
      expect(r).toBeGreaterThanOrEqual(28);
      expect(r).toBeLessThanOrEqual(40);
    }
    // The turn keeps its 0.28 rad/s (read between drawn frames: up to one frame's step off).
    expect(Math.abs(turned - 0.28)).toBeLessThan(0.28 / 30 + 1e-3);
    // A second loop chain would add a whole frame rate; a few frames either way are scheduling.
    expect(Math.abs(later - first)).toBeLessThanOrEqual(10);
    expect(await page.evaluate(() => (window as unknown as { maxPending: number }).maxPending)).toBe(1);

    // A drag is drawn at every animation frame.
    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.down();
    const before = await count();
    for (let i = 1; i <= 8; i++) {
      await page.mouse.move(c.x + 5 * i, c.y);
      await page.clock.runFor(17);
    }
    expect((await count()) - before).toBeGreaterThanOrEqual(8);
    await page.mouse.up();
  });

  // At rest (auto-rotation or the demo off through a pose, or between two demo steps) a document
  // draws nothing; a drag draws while it moves, then a document without a demo rests again.
  for (const [id, query, restMs] of [
    ['microscope-3d', '?pose=0.5,0.3', 3000],
    ['microscope-turret', '?pose=3.14,0.16', 3000],
    ['microscope-turret', '', 1500],
  ] as const) {
    test(`${id}${query} draws no frame at rest and wakes for a drag`, async ({ page }) => {
      await open(page, id, query, countFrames);
      const count = () => framesDrawn(page);
      // Without a pose the demo turns right after load (850 ms); it rests until 2.6 s have passed.
      await page.clock.runFor(query ? 500 : 950);
      let a = await count();
      await page.clock.runFor(restMs);
      expect((await count()) - a).toBe(0);

      await page.clock.resume();
      const c = await canvasCentre(page);
      a = await count();
      await page.mouse.move(c.x, c.y);
      await page.mouse.down();
      for (let i = 1; i <= 5; i++) {
        await page.mouse.move(c.x + 12 * i, c.y);
        await page.waitForTimeout(20);
      }
      await page.mouse.up();
      await expect.poll(async () => (await count()) - a).toBeGreaterThanOrEqual(3);
      if (!query) return;
      await page.clock.pauseAt(Date.now() + 500);
      await page.clock.runFor(400);
      a = await count();
      await page.clock.runFor(restMs);
      expect((await count()) - a).toBe(0);
    });
  }

  test('keeps drawing from the 50 ms timer when animation frames stop, but not while hidden', async ({ page }) => {
    await page.addInitScript(countFrames);
    await open(page, DOC, '', () => {
      const w = window as unknown as { hidden: boolean };
      w.hidden = false;
      window.requestAnimationFrame = () => 0;
      Object.defineProperty(document, 'visibilityState', { get: () => (w.hidden ? 'hidden' : 'visible') });
    });
    const yaw0 = await page.evaluate(() => cam.yaw);
    const count = () => framesDrawn(page);
    let a = await count();
    await page.clock.runFor(1000);
    expect((await count()) - a).toBeGreaterThanOrEqual(19);
    expect((await count()) - a).toBeLessThanOrEqual(21);
    // dt is capped at 50 ms, so auto-rotation still advances at its speed
    expect(await page.evaluate(() => cam.yaw)).toBeGreaterThan(yaw0 + 0.25);

    await page.evaluate(() => ((window as unknown as { hidden: boolean }).hidden = true));
    a = await count();
    await page.clock.runFor(1000);
    expect((await count()) - a).toBe(0);
  });

  test('told it is off screen while its model is still being inflated, it draws its first frame and holds', async ({ page }) => {
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await page.addInitScript(countFrames);
    await page.addInitScript(() => {
      const w = window as unknown as { openGate: () => void };
      // The inflated model is held back until the test lets it through.
      const gate = new Promise<void>((resolve) => (w.openGate = resolve));
      const arrayBuffer = Response.prototype.arrayBuffer;
      Response.prototype.arrayBuffer = function (this: Response) {
        return gate.then(() => arrayBuffer.call(this));
      };
    });
    await page.goto(`/animations/${DOC}/index.html`);
    await page.evaluate(() => new Promise<void>((resolve) => {
      window.addEventListener('message', () => resolve(), { once: true });
      window.postMessage({ type: 'lf-frame-shown', on: false }, '*');
    }));
    expect(await page.evaluate(() => SCENE)).toBeNull();
    await page.evaluate(() => (window as unknown as { openGate: () => void }).openGate());
    await expect.poll(() => page.evaluate(() => SCENE !== null)).toBe(true);
    const count = () => framesDrawn(page);
    expect(await count()).toBe(1);
    await page.clock.runFor(1000);
    expect(await count()).toBe(1);
    await page.evaluate(() => window.postMessage({ type: 'lf-frame-shown', on: true }, '*'));
    await page.clock.runFor(1000);
    expect(await count()).toBeGreaterThan(30);
  });

  test('draws nothing while held off screen and goes on turning once shown', async ({ page }) => {
    await open(page, DOC, '', countFrames);
    const count = () => framesDrawn(page);
    // The presenter is this document's parent; at the top level the document is its own parent.
    const tell = (on: unknown) => page.evaluate((v) => window.postMessage({ type: 'lf-frame-shown', on: v }, '*'), on);
    const held = async () => {
      const [a, yaw] = [await count(), await page.evaluate(() => cam.yaw)];
      await page.clock.runFor(1000);
      return (await count()) === a && (await page.evaluate(() => cam.yaw)) === yaw;
    };

    // Messages that do not say false or true change nothing.
    for (const on of ['false', 0, null]) {
      await tell(on);
      expect(await held()).toBe(false);
    }
    await tell(false);
    await page.clock.runFor(50);
    expect(await held()).toBe(true);
    const yaw = await page.evaluate(() => cam.yaw);

    await page.clock.runFor(10_000);
    await tell(true);
    const a = await count();
    await page.clock.runFor(1000);
    expect((await count()) - a).toBeGreaterThanOrEqual(28);
    expect(await page.evaluate(() => cam.yaw)).toBeGreaterThan(yaw + 0.25);
  });
});
