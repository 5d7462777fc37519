import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { camera, canvasCentre, canvasPixels, drag, groundLuminance, open, projectBox } from '../_kinds/3d/helpers';

const DOC = 'microscope-3d';

// A small stage keeps software-rendered frames cheap while the clock runs seconds of motion.
test.use({ viewport: { width: 640, height: 600 } });

test.describe('microscope 3D viewer', () => {
  test('shows its texts and draws the model at the home pose', async ({ page }) => {
    const errors = await open(page, DOC);
    await expect(page.locator('#gl')).toBeVisible();
    await expect(page).toHaveTitle('显微镜 3D 模型');
    await expect(page.locator('h1')).toHaveText('显微镜 3D 模型');
    await expect(page.locator('.pagehead p')).toHaveText('金相/生物教学显微镜整机结构——拖拽旋转、滚轮缩放，观察底座、载物台、物镜转换器与双目光路');
    await expect(page.locator('.btnrow > *')).toHaveText(['自动旋转', '重置视角', '正视', '俯视', '全屏', '拖拽旋转 · 滚轮缩放 · 双击复位']);
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await expect(page.locator('.credit')).toContainText('3D 模型');
    const c = await camera(page);
    expect(c.pitch).toBe(0.3);
    expect(c.dist).toBeCloseTo(3.8 * c.radius, 6);
    const px = await canvasPixels(page);
    // The empty stage is a near-white gradient; the microscope's shading, stage and knobs are not.
    expect(px.dark / (px.width * px.height)).toBeGreaterThan(0.03);
    expect(errors).toEqual([]);
  });

  test('draws in dark mode on the dark stage', async ({ page }) => {
    await page.emulateMedia({ colorScheme: 'dark' });
    await open(page, DOC, '?pose=-0.62,0.3');
    await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(23, 19, 16)');
    const px = await canvasPixels(page);
    expect(px.bright / (px.width * px.height)).toBeGreaterThan(0.05);
  });

  // Input events reach the page asynchronously: the checks wait for the camera to settle.
  const yaw = (page: Page) => async () => (await camera(page)).yaw;
  const pitch = (page: Page) => async () => (await camera(page)).pitch;
  const distInRadii = (page: Page) => async () => {
    const k = await camera(page);
    return k.dist / k.radius;
  };

  test('turns, tilts and stops at the pitch limits when dragged', async ({ page }) => {
    await open(page, DOC, '?pose=0,0.3');
    await drag(page, 100, 0);
    await expect.poll(yaw(page)).toBeCloseTo(-0.8, 9);
    await drag(page, 0, 400);
    await expect.poll(pitch(page)).toBe(1.35);
    await drag(page, 0, -600);
    await expect.poll(pitch(page)).toBe(-0.25);
  });

  test('zooms by wheel and pinch within 1.1 × and 8 × the radius', async ({ page }) => {
    await open(page, DOC, '?pose=0,0.3,40');
    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.wheel(0, 100);
    await expect.poll(async () => (await camera(page)).dist).toBeCloseTo(40 * Math.exp(0.12), 6);
    for (let i = 0; i < 30; i++) await page.mouse.wheel(0, 500);
    await expect.poll(distInRadii(page)).toBeCloseTo(8, 6);
    for (let i = 0; i < 40; i++) await page.mouse.wheel(0, -500);
    await expect.poll(distInRadii(page)).toBeCloseTo(1.1, 6);

    // Two touch points spreading apart zoom in; pinching together zooms out, to the limit.
    const cdp = await page.context().newCDPSession(page);
    const touch = (type: string, pts: [number, number][]) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: pts.map(([x, y], id) => ({ x, y, id })) });
    await page.evaluate(() => (cam.dist = 3 * SCENE.radius));
    await touch('touchStart', [[c.x - 50, c.y], [c.x + 50, c.y]]);
    await touch('touchMove', [[c.x - 100, c.y], [c.x + 100, c.y]]);
    await expect.poll(distInRadii(page)).toBeCloseTo(1.5, 4);
    await touch('touchMove', [[c.x - 2, c.y], [c.x + 2, c.y]]);
    await expect.poll(distInRadii(page)).toBeCloseTo(8, 6);
    await touch('touchEnd', []);
  });

  test('opens at a clamped pose with auto-rotation off, and ignores a malformed pose', async ({ page }) => {
    await open(page, DOC, '?pose=0.5,2,1000');
    let cam = await camera(page);
    expect([cam.yaw, cam.pitch, cam.dist]).toEqual([0.5, 1.35, 8 * cam.radius]);
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    await page.clock.runFor(2000);
    expect((await camera(page)).yaw).toBe(0.5);

    await open(page, DOC, '?pose=0.5');
    cam = await camera(page);
    expect(cam.pitch).toBe(0.3);
    expect(cam.dist).toBeCloseTo(3.8 * cam.radius, 6);
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
  });

  test('auto-rotates at 0.28 rad/s, pauses while dragged and resumes from the current yaw', async ({ page }) => {
    await open(page, DOC);
    const y0 = (await camera(page)).yaw;
    await page.clock.runFor(1000);
    const y1 = (await camera(page)).yaw;
    // The turn is drawn at about 30 frames/s: the yaw read between two drawn frames may be one
    // frame's step (0.28 / 30 rad) off.
    expect(Math.abs(y1 - y0 - 0.28)).toBeLessThan(0.28 / 30 + 1e-3);

    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.down();
    await expect.poll(() => page.evaluate(() => dragging)).toBe(true);
    await page.clock.runFor(1000);
    expect((await camera(page)).yaw).toBe(y1);
    await page.mouse.up();
    await expect.poll(() => page.evaluate(() => dragging)).toBe(false);

    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    await page.clock.runFor(1000);
    const y2 = (await camera(page)).yaw;
    expect(y2).toBeCloseTo(y1, 2);
    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await page.clock.runFor(500);
    expect(Math.abs((await camera(page)).yaw - y2 - 0.14)).toBeLessThan(0.28 / 30 + 1e-3);
  });

  test('正视 frames the whole model with a margin: from home, and zoomed in; a farther zoom stays', async ({ page }) => {
    await open(page, DOC);
    await page.locator('#bAuto').click();
    const fits = async () => {
      const { min, max } = await page.evaluate(() => ({ min: SCENE.bbMin, max: SCENE.bbMax }));
      const s = await projectBox(page, min, max);
      const size = (await page.locator('#gl').boundingBox())!;
      const margin = Math.min(s.left, s.top, size.width - s.right, size.height - s.bottom);
      return margin / size.height;
    };
    await page.locator('#bFront').click();
    expect(await fits()).toBeGreaterThan(0.02);
    const framed = (await camera(page)).dist;
    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.wheel(0, -300);
    await expect.poll(async () => (await camera(page)).dist).toBeLessThan(framed);
    await page.locator('#bFront').click();
    expect((await camera(page)).dist).toBeCloseTo(framed, 6);
    await page.mouse.move(c.x, c.y);
    await page.mouse.wheel(0, 400);
    await expect.poll(async () => (await camera(page)).dist).toBeGreaterThan(framed);
    const far = (await camera(page)).dist;
    await page.locator('#bFront').click();
    expect((await camera(page)).dist).toBe(far);
  });

  test('the ground shadow darkens the page beside the base by a visible step', async ({ page }) => {
    // Seen from high above, the shadow disc reaches past the base along the model's narrower side.
    await open(page, DOC, '?pose=0,1.45');
    const g = await page.evaluate(() => {
      const w = SCENE.bbMax[0] - SCENE.bbMin[0];
      const d = SCENE.bbMax[2] - SCENE.bbMin[2];
      const r = 0.62 * Math.max(w, d);
      const c = [(SCENE.bbMin[0] + SCENE.bbMax[0]) / 2, SCENE.bbMin[1], (SCENE.bbMin[2] + SCENE.bbMax[2]) / 2];
      const alongZ = d < w;
      const at = (f: number) => (alongZ ? [c[0], c[1], c[2] + f * r] : [c[0] + f * r, c[1], c[2]]) as [number, number, number];
      return { near: at(0.58), beyond: at(1.15) };
    });
    const near = await groundLuminance(page, g.near);
    const beyond = await groundLuminance(page, g.beyond);
    // The disc is 0.135 opaque there (0.30 at its core): at least 8 % darker than just beyond its rim.
    expect(near / beyond).toBeLessThan(0.92);
  });

  test('presets jump at once: 俯视 keeps pitch 1.15 while turning, 正视 keeps a zoom at which the model fits', async ({ page }) => {
    await open(page, DOC);
    await page.locator('#bTop').click();
    let cam = await camera(page);
    expect(cam.yaw).toBeCloseTo(-0.62, 6);
    expect(cam.pitch).toBe(1.15);
    await page.clock.runFor(1000);
    cam = await camera(page);
    expect(cam.pitch).toBe(1.15);
    expect(cam.yaw).toBeGreaterThan(-0.62 + 0.2);

    await page.locator('#bAuto').click();
    const before = (await camera(page)).dist;
    const c = await canvasCentre(page);
    await page.mouse.move(c.x, c.y);
    await page.mouse.wheel(0, -300);
    await expect.poll(async () => (await camera(page)).dist).toBeLessThan(before);
    const zoomed = (await camera(page)).dist;
    await page.locator('#bFront').click();
    cam = await camera(page);
    const fit = await page.evaluate(() => frontFitDistance());
    expect([cam.yaw, cam.pitch, cam.dist]).toEqual([Math.PI / 2, 0.1, Math.max(zoomed, fit)]);

    await page.locator('#bReset').click();
    cam = await camera(page);
    expect([cam.yaw, cam.pitch]).toEqual([-0.62, 0.3]);
    expect(cam.dist).toBeCloseTo(3.8 * cam.radius, 6);
    await page.locator('#bFront').click();
    await page.locator('#gl').dblclick();
    await expect.poll(yaw(page)).toBe(-0.62);
  });
});
