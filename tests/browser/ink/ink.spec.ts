// Ink over the viewer stage with real Chromium input: mouse, touch and pen (with pressure) draw,
// the module gets no pointer input while ink is on and all of it when off, the eraser, undo and
// redo, strokes kept per module and on what they mark after a resize and in full screen, the palette remembered, and a chart
// export that carries the ink.
import type { CDPSession, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { hostCalls, installFakeHost } from '../catalog/fake-host';
import { decodePng } from '../../host/ui.mjs';

const MAP = 'xj-enterprise-map';
/** A chart with data points drawn as markers. */
const CHART = 'fig-strength-density-evolution';
const BLUE = [37, 99, 235];
const RED = [225, 29, 72];

async function openModule(page: Page, id: string) {
  await page.locator(`[data-anim-id="${id}"]`).click();
  // Module documents come from an origin of their own (lumifa-serve's other name for the same port).
  await expect(page.locator('iframe')).toHaveAttribute('src', new URL(`/animations/${id}/index.html`, page.url().replace('127.0.0.1', 'localhost')).href);
  await page.frameLocator('iframe').locator('body').waitFor();
  await expect.poll(() => page.frame({ url: new RegExp(`/animations/${id}/`) })?.evaluate(() => document.readyState)).toBe('complete');
}

async function start(page: Page, id = MAP) {
  await installFakeHost(page);
  await page.goto('/index.html');
  await openModule(page, id);
}

/** The stage's box in page pixels. */
async function stage(page: Page) {
  return (await page.locator('iframe').boundingBox())!;
}

/** Counts the pointer events the module document receives (in its capture phase). */
async function countModuleInput(page: Page) {
  await page.frame({ url: /animations\// })!.evaluate(() => {
    const w = window as unknown as { __input: number };
    w.__input = 0;
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'wheel'])
      window.addEventListener(type, () => w.__input++, { capture: true });
  });
}
const moduleInput = (page: Page) => page.frame({ url: /animations\// })!.evaluate(() => (window as unknown as { __input: number }).__input);

async function drag(page: Page, points: [number, number][]) {
  await page.mouse.move(...points[0]);
  await page.mouse.down();
  for (const p of points.slice(1)) await page.mouse.move(p[0], p[1], { steps: 4 });
  await page.mouse.up();
}

/** The colours of the page at points, as the screen shows them (one screenshot). */
async function pixels(page: Page, points: [number, number][]) {
  const shot = decodePng(await page.screenshot());
  return points.map(([x, y]) => {
    const i = (Math.round(y) * shot.width + Math.round(x)) * 4;
    return [...shot.pixels.subarray(i, i + 3)];
  });
}
const pixel = async (page: Page, x: number, y: number) => (await pixels(page, [[x, y]]))[0];
const near = (a: number[], b: number[], tolerance = 8) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

/** How many pixels of a vertical line through (x, y0…y1) show a colour: a stroke's thickness. */
async function thickness(page: Page, x: number, y0: number, y1: number, colour: number[]) {
  const shot = decodePng(await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y0), width: 1, height: Math.round(y1 - y0) } }));
  let n = 0;
  for (let i = 0; i < shot.height; i++) if (near([...shot.pixels.subarray(i * 4, i * 4 + 3)], colour, 40)) n++;
  return n;
}

async function pickColour(page: Page, name: string) {
  await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name, exact: true }).click();
}

test.describe('drawing', () => {
  test('while ink is on the module gets no pointer input and a mouse drag draws; off, the module gets it all', async ({ page }) => {
    await start(page);
    await countModuleInput(page);
    const box = await stage(page);
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '蓝色');
    const y = box.y + box.height * 0.6;
    await drag(page, [
      [box.x + 200, y],
      [box.x + 400, y],
    ]);
    await page.mouse.wheel(0, 200);
    expect(await moduleInput(page)).toBe(0);
    expect(near(await pixel(page, box.x + 300, y), BLUE)).toBe(true);

    await page.keyboard.press('i');
    await expect(page.getByRole('toolbar', { name: '批注工具' })).toHaveCount(0);
    await drag(page, [
      [box.x + 200, y + 60],
      [box.x + 300, y + 60],
    ]);
    expect(await moduleInput(page)).toBeGreaterThan(4);
    // The stroke stays in view while ink is off.
    expect(near(await pixel(page, box.x + 300, y), BLUE)).toBe(true);

    // I works with the focus inside the module too.
    expect(await page.evaluate(() => document.activeElement?.tagName)).toBe('IFRAME');
    await page.keyboard.press('i');
    await expect(page.getByRole('toolbar', { name: '批注工具' })).toBeVisible();
  });

  test('touch draws with the first finger only; a pen follows its pressure', async ({ page }) => {
    await start(page);
    const box = await stage(page);
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '蓝色');
    const cdp: CDPSession = await page.context().newCDPSession(page);
    const touch = (type: string, touchPoints: { x: number; y: number; id: number }[]) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    const y1 = box.y + 300;
    const y2 = box.y + 420;
    await touch('touchStart', [{ x: box.x + 100, y: y1, id: 1 }]);
    await touch('touchMove', [{ x: box.x + 150, y: y1, id: 1 }]);
    // A second finger joins and moves along its own line; only the first one's line is drawn.
    await touch('touchStart', [{ x: box.x + 150, y: y1, id: 1 }, { x: box.x + 100, y: y2, id: 2 }]);
    for (let x = 150; x <= 300; x += 25)
      await touch('touchMove', [{ x: box.x + x, y: y1, id: 1 }, { x: box.x + x - 50, y: y2, id: 2 }]);
    await touch('touchEnd', []);
    expect(near(await pixel(page, box.x + 250, y1), BLUE)).toBe(true);
    expect(near(await pixel(page, box.x + 200, y2), BLUE)).toBe(false);

    const pen = async (y: number, force: number) => {
      const at = (type: string, x: number) =>
        cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1, pointerType: 'pen', force });
      await at('mousePressed', box.x + 500);
      for (let x = 520; x <= 700; x += 20) await at('mouseMoved', box.x + x);
      await at('mouseReleased', box.x + 700);
    };
    await pen(box.y + 200, 0.3);
    await pen(box.y + 300, 1);
    const light = await thickness(page, box.x + 600, box.y + 180, box.y + 220, BLUE);
    const hard = await thickness(page, box.x + 600, box.y + 280, box.y + 320, BLUE);
    expect(light).toBeGreaterThan(0);
    expect(hard).toBeGreaterThanOrEqual(light * 2);
  });

  test('a highlighter lies beneath pen strokes at 40 % opacity', async ({ page }) => {
    await start(page);
    const box = await stage(page);
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '红色');
    const y = box.y + 250;
    await drag(page, [[box.x + 300, y - 60], [box.x + 300, y + 60]]);
    const toolbar = page.getByRole('toolbar', { name: '批注工具' });
    await toolbar.getByRole('button', { name: '荧光笔' }).click();
    await pickColour(page, '蓝色');
    await drag(page, [[box.x + 200, y], [box.x + 400, y]]);
    expect(near(await pixel(page, box.x + 300, y), RED)).toBe(true);
    const tinted = await pixel(page, box.x + 250, y);
    expect(near(tinted, BLUE, 8)).toBe(false);
    expect(tinted[2]).toBeGreaterThan(tinted[0]); // blue over the module, not opaque
  });
});

test.describe('eraser, undo, redo and clear', () => {
  test('the eraser takes whole strokes it touches; each change undoes and redoes', async ({ page }) => {
    await start(page);
    const box = await stage(page);
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '蓝色');
    const [ya, yb] = [box.y + 200, box.y + 300];
    await drag(page, [[box.x + 100, ya], [box.x + 500, ya]]);
    await drag(page, [[box.x + 100, yb], [box.x + 500, yb]]);
    const shown = async () => (await pixels(page, [[box.x + 450, ya], [box.x + 450, yb]])).map((c) => near(c, BLUE));
    expect(await shown()).toEqual([true, true]);
    // A red stroke across both, drawn later, so it lies on top where they cross.
    await pickColour(page, '红色');
    await drag(page, [[box.x + 300, ya - 60], [box.x + 300, yb + 60]]);
    const crossing = async () => near(await pixel(page, box.x + 300, ya), RED);
    expect(await crossing()).toBe(true);

    const toolbar = page.getByRole('toolbar', { name: '批注工具' });
    await toolbar.getByRole('button', { name: '橡皮' }).click();
    // Crossing the first stroke near its start removes all of it, and only it: the red stroke
    // over it stays whole where they crossed.
    await drag(page, [[box.x + 120, ya - 40], [box.x + 120, ya + 40]]);
    expect(await shown()).toEqual([false, true]);
    expect(await crossing()).toBe(true);
    expect(near(await pixel(page, box.x + 300, ya + 40), RED)).toBe(true);

    await page.keyboard.press('Control+z');
    expect(await shown()).toEqual([true, true]);
    await page.keyboard.press('Control+y');
    expect(await shown()).toEqual([false, true]);
    await toolbar.getByRole('button', { name: '清除批注' }).click();
    expect(await shown()).toEqual([false, false]);
    await toolbar.getByRole('button', { name: '撤销' }).click();
    expect(await shown()).toEqual([false, true]);
    await page.keyboard.press('Control+Shift+z');
    expect(await shown()).toEqual([false, false]);
    await expect(toolbar.getByRole('button', { name: '重做' })).toBeDisabled();
  });
});

test.describe('strokes and the stage', () => {
  test('stay on the data they mark after a resize and in full screen, and with their module when switching', async ({ page }) => {
    await start(page, CHART);
    // A data point of the chart: the module reports its axes, so a mark on the point follows it.
    const point = page.frameLocator('iframe').locator('#chart .scatterlayer .point').first();
    await point.waitFor();
    const centre = async () => {
      const b = (await point.boundingBox())!;
      return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
    };
    const marked = async () => {
      const c = await centre();
      return near(await pixel(page, c.x, c.y), BLUE);
    };
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '蓝色');
    const first = await centre();
    await drag(page, [[first.x - 30, first.y], [first.x + 30, first.y]]);
    await expect.poll(marked).toBe(true);

    await page.setViewportSize({ width: 1024, height: 768 });
    await expect.poll(async () => Math.abs((await centre()).x - first.x)).toBeGreaterThan(20);
    await expect.poll(marked).toBe(true);
    const windowed = await centre();
    await page.getByRole('button', { name: '全屏', exact: true }).click();
    await expect.poll(async () => Math.abs((await centre()).y - windowed.y)).toBeGreaterThan(20);
    await expect.poll(marked).toBe(true);
    await page.evaluate(() => document.exitFullscreen());
    await expect(page.getByRole('button', { name: '全屏', exact: true })).toBeVisible();

    await page.getByRole('button', { name: '返回目录' }).click();
    await openModule(page, MAP);
    expect(near(await pixel(page, windowed.x, windowed.y), BLUE)).toBe(false);
    await page.getByRole('button', { name: '返回目录' }).click();
    await openModule(page, CHART);
    await point.waitFor();
    await expect.poll(marked).toBe(true);
  });

  test("the palette stays whole inside the stage and off the module's title, also in a narrow window", async ({ page }) => {
    for (const [width, id, title] of [
      [1400, MAP, 'h1'],
      [800, MAP, 'h1'],
      [640, 'fig-cutting-tool-speed', '.pagehead h1'],
      [640, 'geologic-24-hour-clock', 'h1'],
    ] as const) {
      await page.setViewportSize({ width, height: 720 });
      await start(page, id);
      await page.getByRole('button', { name: '批注' }).click();
      const palette = (await page.getByRole('toolbar', { name: '批注工具' }).boundingBox())!;
      const box = await stage(page);
      expect(palette.x, `${id} at ${width}`).toBeGreaterThanOrEqual(box.x);
      expect(palette.x + palette.width, `${id} at ${width}`).toBeLessThanOrEqual(box.x + box.width);
      expect(palette.y + palette.height, `${id} at ${width}`).toBeLessThanOrEqual(box.y + box.height);
      const heading = await page.frame({ url: /animations\// })!.evaluate((css) => {
        const r = document.querySelector(css)!;
        const range = document.createRange();
        range.selectNodeContents(r); // the text itself, not the heading's full-width block
        const t = range.getBoundingClientRect();
        return { x: t.x, y: t.y, width: t.width, height: t.height };
      }, title);
      const text = { x: box.x + heading.x, y: box.y + heading.y, width: heading.width, height: heading.height };
      const overlaps =
        palette.x < text.x + text.width && text.x < palette.x + palette.width && palette.y < text.y + text.height && text.y < palette.y + palette.height;
      expect(overlaps, `${id} at ${width}: palette ${JSON.stringify(palette)} over the title ${JSON.stringify(text)}`).toBe(false);
    }
  });

  test('the palette moves by its grip and keeps its place, tool, colour and width across a reload', async ({ page }) => {
    await start(page);
    await page.getByRole('button', { name: '批注' }).click();
    const toolbar = page.getByRole('toolbar', { name: '批注工具' });
    await toolbar.getByRole('button', { name: '荧光笔' }).click();
    await pickColour(page, '绿色');
    await toolbar.getByRole('button', { name: '线宽粗' }).click();
    const grip = toolbar.getByLabel('拖动批注工具');
    const from = (await grip.boundingBox())!;
    const box = await stage(page);
    await page.mouse.move(from.x + 5, from.y + 10);
    await page.mouse.down();
    await page.mouse.move(box.x + 40, box.y + box.height - 80, { steps: 8 });
    await page.mouse.up();
    const moved = (await toolbar.boundingBox())!;
    expect(moved.y).toBeGreaterThan(box.y + box.height / 2);

    await page.reload();
    await openModule(page, MAP);
    await page.keyboard.press('i');
    expect((await toolbar.boundingBox())!).toEqual(moved);
    await expect(toolbar.getByRole('button', { name: '荧光笔' })).toHaveAttribute('aria-pressed', 'true');
    await expect(toolbar.getByRole('button', { name: '绿色' })).toHaveAttribute('aria-pressed', 'true');
    await expect(toolbar.getByRole('button', { name: '线宽粗' })).toHaveAttribute('aria-pressed', 'true');
  });
});

test.describe('chart export', () => {
  test('carries the ink over the chart; without ink the image is the same as before any was drawn', async ({ page }) => {
    test.setTimeout(120_000);
    await installFakeHost(page);
    await page.goto('/index.html');
    await openModule(page, 'fig-cutting-tool-speed');
    await page.frameLocator('iframe').locator('#chart .scatterlayer .trace').first().waitFor();
    const exported = async () => {
      const before = (await hostCalls(page)).filter((c) => c.cmd === 'export_png').length;
      await page.getByRole('button', { name: '导出图片' }).click();
      await expect.poll(async () => (await hostCalls(page)).filter((c) => c.cmd === 'export_png').length, { timeout: 30_000 }).toBe(before + 1);
      await expect(page.getByRole('button', { name: '导出图片' })).toBeEnabled({ timeout: 10_000 });
      const call = (await hostCalls(page)).filter((c) => c.cmd === 'export_png').pop()!;
      return call.args.data as string;
    };
    const plain = await exported();

    // A red line across the middle of the plot area.
    const plot = await page.frameLocator('iframe').locator('#chart .nsewdrag').first().boundingBox();
    const y = plot!.y + plot!.height * 0.5;
    await page.getByRole('button', { name: '批注' }).click();
    await pickColour(page, '红色');
    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '线宽粗' }).click();
    await drag(page, [[plot!.x + plot!.width * 0.2, y], [plot!.x + plot!.width * 0.8, y]]);
    const inked = decodePng(Buffer.from(await exported(), 'base64'));
    expect([inked.width, inked.height]).toEqual([2500, 1795]);
    // The export's plot area lies inside the chart image at (50, 175) 2400 × 1570; the line is
    // drawn at half its height, between a fifth and four fifths of its width.
    const reds = (row: number) => {
      let n = 0;
      for (let x = 0; x < inked.width; x++) {
        const i = (row * inked.width + x) * 4;
        if (near([...inked.pixels.subarray(i, i + 3)], RED, 30)) n++;
      }
      return n;
    };
    let best = 0;
    let bestRow = 0;
    for (let row = 175; row < 175 + 1570; row++) {
      const n = reds(row);
      if (n > best) [best, bestRow] = [n, row];
    }
    expect(best).toBeGreaterThan(2400 * 0.4);
    expect(Math.abs(bestRow - (175 + 1570 / 2))).toBeLessThan(1570 * 0.15);

    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '清除批注' }).click();
    expect(await exported()).toBe(plain);
  });
});
