// Shared steps of the 3D microscope tests: open a document under Playwright's clock, read the
// camera, and look at the canvas's pixels.
import type { Page } from '@playwright/test';
import { expect } from '../../../tests/browser/fixtures';

/**
 * Opens a 3D document with a paused fake clock (frames run only when the test advances time).
 * `init` scripts run after the clock's, so they can wrap its timers.
 */
export async function open(page: Page, id: string, query = '', init?: () => void) {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  if (init) await page.addInitScript(init);
  await page.goto(`/animations/${id}/index.html${query}`);
  // The viewer starts once its model is inflated, which takes no timers.
  await expect.poll(() => page.evaluate(() => SCENE !== null || document.querySelector('.nogl') !== null)).toBe(true);
  await page.clock.runFor(100);
  return errors;
}

/**
 * An init script that counts the frames a document draws in `window.frames_`: each frame clears
 * the depth buffer once (the canvas itself is cleared without depth).
 */
export function countFrames() {
  const w = window as unknown as { frames_: number };
  w.frames_ = 0;
  const clear = WebGL2RenderingContext.prototype.clear;
  WebGL2RenderingContext.prototype.clear = function (this: WebGL2RenderingContext, mask: number) {
    if (mask & this.DEPTH_BUFFER_BIT) w.frames_++;
    return clear.call(this, mask);
  };
}

/** The frames drawn so far, counted by countFrames. */
export const framesDrawn = (page: Page): Promise<number> => page.evaluate(() => (window as unknown as { frames_: number }).frames_);

export type Cam = { yaw: number; pitch: number; dist: number; radius: number };

export function camera(page: Page): Promise<Cam> {
  return page.evaluate(() => ({ yaw: cam.yaw, pitch: cam.pitch, dist: cam.dist, radius: SCENE.radius }));
}

export async function canvasCentre(page: Page) {
  const box = (await page.locator('#gl').boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

export async function drag(page: Page, dx: number, dy: number) {
  const c = await canvasCentre(page);
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await page.mouse.move(c.x + dx, c.y + dy, { steps: 4 });
  await page.mouse.up();
}

export type PixelStats = { width: number; height: number; dark: number; bright: number; orange: number };

/**
 * Screenshots the canvas and counts pixels: dark (luminance < 150), bright (> 110, for dark
 * mode) and orange (the highlight: red well above blue), optionally inside a CSS-pixel box.
 */
export async function canvasPixels(page: Page, box?: { x: number; y: number; w: number; h: number }): Promise<PixelStats> {
  const png = await page.locator('#gl').screenshot();
  return page.evaluate(
    async ([b64, region]) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d')!;
      g.drawImage(img, 0, 0);
      const r = region ?? { x: 0, y: 0, w: c.width, h: c.height };
      const d = g.getImageData(r.x, r.y, r.w, r.h).data;
      let dark = 0;
      let bright = 0;
      let orange = 0;
      for (let i = 0; i < d.length; i += 4) {
        const lum = 0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2];
        if (lum < 150) dark++;
        if (lum > 110) bright++;
        if (d[i] - d[i + 2] > 50 && d[i] > 150) orange++;
      }
      return { width: r.w, height: r.h, dark, bright, orange };
    },
    [png.toString('base64'), box] as const,
  );
}

/** Screen position (CSS px, relative to the canvas) of a world point under the current camera,
 *  which looks at the point it orbits. */
export function project(page: Page, p: [number, number, number]) {
  return page.evaluate((pt) => {
    const canvas = document.getElementById('gl') as HTMLCanvasElement;
    const eye = eyeOf([0, 0, 0]);
    const view = mLookAt(eye, [cam.tx, cam.ty, cam.tz], [0, 1, 0]);
    const proj = mPersp((35 * Math.PI) / 180, canvas.width / canvas.height, 1, 1000);
    const v = mPoint(view, pt);
    const x = proj[0] * v[0];
    const y = proj[5] * v[1];
    const w = -v[2];
    return { x: ((x / w + 1) / 2) * canvas.clientWidth, y: ((1 - y / w) / 2) * canvas.clientHeight };
  }, p);
}

/** Screen box (CSS px, relative to the canvas) of the eight corners of a world box. */
export async function projectBox(page: Page, min: number[], max: number[]) {
  const pts = [];
  for (const x of [min[0], max[0]]) for (const y of [min[1], max[1]]) for (const z of [min[2], max[2]]) pts.push(await project(page, [x, y, z]));
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
}

/** Mean luminance (0–255) of the canvas in a 5 × 5 px patch around the screen point of world point `p`. */
export async function groundLuminance(page: Page, p: [number, number, number]) {
  const s = await project(page, p);
  const png = await page.locator('#gl').screenshot();
  return page.evaluate(
    async ([b64, x, y]) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d')!;
      g.drawImage(img, 0, 0);
      const d = g.getImageData(Math.round(x) - 2, Math.round(y) - 2, 5, 5).data;
      let sum = 0;
      for (let i = 0; i < d.length; i += 4) sum += 0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2];
      return sum / 25;
    },
    [png.toString('base64'), s.x, s.y] as const,
  );
}
