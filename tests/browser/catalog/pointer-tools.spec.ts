// The pointer tools and the ink keys while presenting: the laser's dot, the spotlight and the zoom
// drawn where the pointer is, the module answering hover beneath the zoom, and the keys that
// work wherever the focus is.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { installFakeHost } from './fake-host';
import { decodePng } from '../../host/ui.mjs';

const CHART = 'fig-cutting-tool-speed';
const MAP = 'mse-origin-map';
const TETRA = 'materials-tetrahedron';

const stage = (page: Page) => page.getByTestId('present-stage');
const shownFrame = (page: Page) => page.locator('[data-testid="present-stage"] iframe[data-shown="true"]');
const strip = (page: Page) => page.getByTestId('present-strip');

/** Clicks a button of the strip, which shows while the pointer moves and hides soon after it stops. */
async function clickOnStrip(page: Page, name: string) {
  const button = strip(page).getByRole('button', { name, exact: true });
  const box = (await button.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2 - 4, box.y + box.height / 2);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await expect(strip(page)).toHaveAttribute('data-shown', 'true');
  await page.mouse.down();
  await page.mouse.up();
}

async function present(page: Page) {
  await installFakeHost(page, { lessons: [{ name: '三个动画', modules: [CHART, MAP, TETRA] }] });
  await page.goto('/index.html');
  await expect(page.locator('[data-anim-id]').first()).toBeVisible();
  await page.keyboard.press('Control+4');
  await page.locator('[data-lesson="三个动画"]').getByRole('button', { name: '开始授课' }).click();
  await expect(strip(page)).toContainText('1 / 3');
}

/**
 * The chart's document in the shown frame, once its chart is drawn in its presenting layout: a
 * presented chart lays out anew after its first drawing (the frame's size, texts for the class),
 * which moves every data point.
 */
async function chartFrame(page: Page): Promise<Frame> {
  const presented = () =>
    page.frame({ url: new RegExp(CHART) })?.evaluate(() => {
      const gd = document.getElementById('chart') as unknown as HTMLElement & { _lfLabels?: boolean; _fullLayout?: { width: number; height: number } };
      if (!gd?._lfLabels || !gd._fullLayout || !document.documentElement.classList.contains('lf-presenting')) return false;
      const sized = Math.abs(gd._fullLayout.width - gd.clientWidth) < 1 && Math.abs(gd._fullLayout.height - gd.clientHeight) < 1;
      const ticks = [...gd.querySelectorAll('.xtick text, .ytick text')];
      return sized && ticks.length > 0 && ticks.every((t) => parseFloat(getComputedStyle(t).fontSize) >= 17.95);
    });
  await expect.poll(presented).toBe(true);
  return page.frame({ url: new RegExp(CHART) })!;
}

/** Where a data point of the chart lies in the frame's own viewport. */
function chartPoint(frame: Frame, x: number, y: number) {
  return frame.evaluate(([x, y]) => {
    const gd = document.getElementById('chart') as unknown as HTMLElement & { _fullLayout: Record<string, { _offset: number; l2p: (v: number) => number }> };
    const box = gd.getBoundingClientRect();
    const { xaxis, yaxis } = gd._fullLayout;
    return { x: box.left + xaxis._offset + xaxis.l2p(x), y: box.top + yaxis._offset + yaxis.l2p(y) };
  }, [x, y]);
}

/** The colour of one screen pixel, [r, g, b]. */
async function pixel(page: Page, x: number, y: number) {
  const shot = decodePng(await page.screenshot());
  const i = (Math.round(y) * shot.width + Math.round(x)) * 4;
  return [...shot.pixels.subarray(i, i + 3)];
}

const brightness = ([r, g, b]: number[]) => (r + g + b) / 3;

/**
 * The text the chart's hover shows with the pointer at `p`, moved there again once the page has
 * painted the zoom as it is now: the engine routes the pointer into the module's frame (another
 * origin) by the transform it last painted, so the moves that placed the zoom may all have gone
 * to the stage around the frame, and the module saw none of them.
 */
async function hoverUnderZoom(page: Page, chart: Frame, p: { x: number; y: number }) {
  await page.evaluate(() => new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted))));
  await page.mouse.move(p.x, p.y);
  return chart.locator('.hoverlayer .hovertext').textContent({ timeout: 1_000 }).catch(() => null);
}

test.describe('pointer tools while presenting', () => {
  test('L shows a bright dot where the pointer is that takes the clicks; Esc turns it off before it ends the show', async ({ page }) => {
    await present(page);
    const box = (await stage(page).boundingBox())!;
    const at = { x: box.x + box.width * 0.4, y: box.y + box.height * 0.45 };
    // The key from inside the module's frame.
    await shownFrame(page).contentFrame().locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('l');
    await page.mouse.move(at.x - 40, at.y, { steps: 2 });
    await page.mouse.move(at.x, at.y, { steps: 4 });
    const dot = page.getByTestId('present-laser-dot');
    await expect.poll(async () => {
      const d = (await dot.boundingBox())!;
      return Math.max(Math.abs(d.x + d.width / 2 - at.x), Math.abs(d.y + d.height / 2 - at.y));
    }).toBeLessThan(0.5);
    const [r, g, b] = await pixel(page, at.x, at.y);
    expect(r).toBeGreaterThan(200);
    expect(g + b).toBeLessThan(200);
    // Nothing beneath the laser gets the pointer.
    expect(await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('[data-testid="present-laser"]') !== null, [at.x, at.y])).toBe(true);

    // The show's keys still work under the laser; L again or Esc turns it off, the next Esc leaves.
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3');
    await expect(dot).toBeVisible();
    // The strip lies over the laser and takes clicks.
    await clickOnStrip(page, '上一个');
    await expect(strip(page)).toContainText('1 / 3');
    await page.keyboard.press('L');
    await expect(page.getByTestId('present-laser')).toHaveCount(0);
    await page.keyboard.press('l');
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('present-laser')).toHaveCount(0);
    await expect(page.getByTestId('presenter')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('presenter')).toHaveCount(0);
  });

  test('S dims the screen except a circle around the pointer, which follows it', async ({ page }) => {
    await present(page);
    await chartFrame(page);
    const box = (await stage(page).boundingBox())!;
    const near = { x: box.x + box.width * 0.5, y: box.y + box.height * 0.5 };
    const far = { x: box.x + box.width * 0.9, y: box.y + box.height * 0.15 };
    await page.mouse.move(near.x, near.y);
    const before = [await pixel(page, near.x, near.y), await pixel(page, far.x, far.y)];
    await page.keyboard.press('s');
    await expect(page.getByTestId('present-spotlight')).toBeVisible();
    await page.mouse.move(near.x + 1, near.y);
    await page.mouse.move(near.x, near.y);
    const lit = async () => [brightness(await pixel(page, near.x, near.y)), brightness(await pixel(page, far.x, far.y))];
    await expect.poll(async () => (await lit())[1]).toBeLessThan(brightness(before[1]) * 0.4);
    expect((await lit())[0]).toBeCloseTo(brightness(before[0]), -1);

    // The circle moves with the pointer: the far point is lit, the first one dimmed.
    await page.mouse.move(far.x, far.y, { steps: 5 });
    await expect.poll(async () => (await lit())[1]).toBeGreaterThan(brightness(before[1]) * 0.9);
    expect((await lit())[0]).toBeLessThan(brightness(before[0]) * 0.4);
    await page.keyboard.press('s');
    await expect(page.getByTestId('present-spotlight')).toHaveCount(0);
  });

  test('Z magnifies the module 2× around the pointer, the wheel changes the factor, and the chart still answers hover beneath', async ({ page }) => {
    await present(page);
    const chart = await chartFrame(page);
    const box = (await stage(page).boundingBox())!;
    const frameBox = (await shownFrame(page).boundingBox())!;
    const q = await chartPoint(chart, 1950, 3.05);
    const at = { x: frameBox.x + q.x, y: frameBox.y + q.y };
    await page.mouse.move(at.x - 30, at.y + 20);
    await page.keyboard.press('z');
    await expect(page.locator('[data-zoom]')).toHaveAttribute('data-zoom', '2');
    // Two small moves to the point: the second one is placed through the transform the first set.
    await page.mouse.move(at.x - 2, at.y);
    await page.mouse.move(at.x, at.y);

    // The frame is twice the stage's size, placed so the point under the pointer stays under it
    // (to the pixel).
    const zoomedAround = async (factor: number, p: { x: number; y: number }) => {
      const f = (await shownFrame(page).boundingBox())!;
      const offset = [f.x - (box.x + (p.x - box.x) * (1 - factor)), f.y - (box.y + (p.y - box.y) * (1 - factor))];
      return [Math.round((f.width / box.width) * 100) / 100, ...offset.map((v) => Math.round(v) + 0)];
    };
    await expect.poll(() => zoomedAround(2, at)).toEqual([2, 0, 0]);
    await expect.poll(() => hoverUnderZoom(page, chart, at)).toBe('1950 年：lg v = 3.05');

    // The wheel over the module sets the factor, not the module's own zoom.
    await page.mouse.wheel(0, -100);
    await expect(page.locator('[data-zoom]')).toHaveAttribute('data-zoom', '2.5');
    await expect.poll(() => zoomedAround(2.5, at)).toEqual([2.5, 0, 0]);
    await expect(chart.locator('.hoverlayer .hovertext')).toHaveText('1950 年：lg v = 3.05');
    for (let i = 0; i < 12; i++) await page.mouse.wheel(0, 100);
    await expect(page.locator('[data-zoom]')).toHaveAttribute('data-zoom', '1.25');

    // Moving on, the zoom follows the pointer; Z again, or Esc, shows the stage as it was.
    const next = { x: box.x + box.width * 0.7, y: box.y + box.height * 0.3 };
    await page.mouse.move(next.x - 2, next.y, { steps: 6 });
    await page.mouse.move(next.x, next.y);
    await expect.poll(() => zoomedAround(1.25, next)).toEqual([1.25, 0, 0]);
    // With ink on the zoom holds still, over the frame and over the ink alike.
    await page.keyboard.press('i');
    await page.mouse.move(next.x - 200, next.y + 100, { steps: 4 });
    await page.mouse.move(next.x - 100, next.y + 50, { steps: 4 });
    expect(await zoomedAround(1.25, next)).toEqual([1.25, 0, 0]);
    await page.keyboard.press('i');
    await page.mouse.move(next.x, next.y, { steps: 4 });
    await page.keyboard.press('Escape');
    await expect(page.locator('[data-zoom]')).toHaveCount(0);
    await expect.poll(async () => (await shownFrame(page).boundingBox())!.width).toBe(box.width);
    await expect(page.getByTestId('presenter')).toBeVisible();
    // The frame no longer reports the pointer, and its wheel is its own again.
    await page.mouse.wheel(0, -100);
    await expect(page.locator('[data-zoom]')).toHaveCount(0);
  });
});

test.describe('ink keys while presenting', () => {
  test('I, 1–6, H, E and Ctrl+Z from the keyboard with the focus in the module; digits go to a module only while ink is off', async ({ page }) => {
    await present(page);
    await chartFrame(page);
    const box = (await shownFrame(page).boundingBox())!;
    const y = box.y + box.height * 0.5;
    const toolbar = page.getByRole('toolbar', { name: '批注工具' });
    const draw = async (x0: number, x1: number) => {
      await page.mouse.move(box.x + box.width * x0, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * x1, y, { steps: 8 });
      await page.mouse.up();
    };
    const at = (x: number) => pixel(page, box.x + box.width * x, y);

    await shownFrame(page).contentFrame().locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('i');
    await expect(toolbar).toBeVisible();
    await page.keyboard.press('2'); // blue pen
    await expect(toolbar.getByRole('button', { name: '蓝色', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await expect(strip(page)).toContainText('1 / 3'); // no number typed
    await draw(0.3, 0.45);
    expect(await at(0.4)).toEqual([37, 99, 235]);

    await page.keyboard.press('h');
    await expect(toolbar.getByRole('button', { name: '荧光笔' })).toHaveAttribute('aria-pressed', 'true');
    await page.keyboard.press('3');
    await expect(toolbar.getByRole('button', { name: '笔', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await expect(toolbar.getByRole('button', { name: '绿色', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await draw(0.55, 0.7);
    expect(await at(0.6)).toEqual([22, 163, 74]);

    // E clears both strokes in one step, Ctrl+Z brings them back.
    await page.keyboard.press('e');
    await expect.poll(() => at(0.4)).not.toEqual([37, 99, 235]);
    expect(await at(0.6)).not.toEqual([22, 163, 74]);
    await page.keyboard.press('Control+z');
    await expect.poll(() => at(0.4)).toEqual([37, 99, 235]);
    expect(await at(0.6)).toEqual([22, 163, 74]);

    // Ink off (by the strip's button, which lies over the ink): the digits type a number to go to again.
    await clickOnStrip(page, '批注');
    await expect(toolbar).toHaveCount(0);
    await page.keyboard.press('3');
    await page.keyboard.press('Enter');
    await expect(strip(page)).toContainText('3 / 3');
  });

  test("the strip's 快捷键 lists the presenting and the ink keys", async ({ page }) => {
    await present(page);
    await clickOnStrip(page, '快捷键');
    const help = page.getByRole('dialog', { name: '授课快捷键' });
    for (const text of ['激光笔', '聚光灯', '放大镜', '先关闭激光笔、聚光灯或放大镜', '笔的颜色', '荧光笔', '清除这个动画的批注（可撤销）', '批注打开时数字键是笔的颜色'])
      await expect(help).toContainText(text);
  });
});
