// A chart's texts grow with it in the viewer's full screen and come back exactly on leaving; the
// library still finds the point under the pointer, and the PNG export is the same picture
// whether it is made in full screen or in the window.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { MODULES, openInViewer } from './modules-in-viewer';

// The responsive charts: a fixed-pixel chart (the timeline) zooms its whole stage instead.
const CHARTS = MODULES.filter((m) => m.kind === 'figure' && !m.fixedStage);

/** Font size of every text of the chart, keyed by its kind, text and repeat (ticks, titles, labels). */
const textSizes = (frame: Frame) =>
  frame.evaluate(() => {
    const KINDS = ['xtick', 'ytick', 'g-xtitle', 'g-ytitle', 'annotation-text-g', 'textpoint'];
    const out: Record<string, number> = {};
    for (const kind of KINDS) {
      document.querySelectorAll(`#chart .${kind} text`).forEach((t) => {
        let key = `${kind}:${t.textContent}`;
        for (let n = 1; key in out; n++) key = `${kind}:${t.textContent}#${n}`;
        out[key] = parseFloat(getComputedStyle(t).fontSize);
      });
    }
    return out;
  });

/** The drawn plot area, in the frame's pixels. */
const plotArea = (frame: Frame) => frame.locator('#chart .nsewdrag').first().boundingBox();

/** The export's PNG as the viewer receives it, as base64 text. */
const exportPng = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<string>((resolve) => {
        const frame = document.querySelector('iframe')!.contentWindow!;
        addEventListener('message', function done(e) {
          if (e.source !== frame || e.data?.type !== 'lf-export-png-result') return;
          removeEventListener('message', done);
          const reader = new FileReader();
          reader.onload = () => resolve(String(reader.result));
          reader.readAsDataURL(new Blob([e.data.png]));
        });
        frame.postMessage({ type: 'lf-export-png' }, '*');
      }),
  );

const stageFullscreen = (page: Page) => page.getByRole('button', { name: '全屏', exact: true }).click();

for (const { id, drawn } of CHARTS) {
  test(`${id}: texts grow in full screen, come back exactly, export unchanged`, async ({ page }) => {
    await page.setViewportSize({ width: 1920, height: 1080 });
    const frame = await openInViewer(page, id, drawn, 'light');
    const before = await textSizes(frame);
    const area = await plotArea(frame);
    const png = await exportPng(page);
    expect(Object.keys(before).length).toBeGreaterThan(0);

    await stageFullscreen(page);
    await expect(frame.locator('#bFs')).toHaveText('退出全屏');
    await expect.poll(async () => Object.values(await textSizes(frame))[0], { timeout: 15_000 }).toBeGreaterThan(Object.values(before)[0] * 1.3);
    const full = await textSizes(frame);
    const small = Object.entries(before).filter(([key, size]) => !(full[key] >= size * 1.3)).map(([key, size]) => `${key} ${size} → ${full[key]}`);
    expect(small).toEqual([]);
    expect((await exportPng(page)) === png, 'the export made in full screen is the one made in the window').toBe(true);

    await frame.locator('#bFs').click();
    await expect(frame.locator('#bFs')).toHaveText('全屏');
    await expect.poll(() => textSizes(frame)).toEqual(before);
    await expect.poll(() => plotArea(frame)).toEqual(area);
  });
}

test('in full screen the hover readout names the point under the pointer', async ({ page }) => {
  await page.setViewportSize({ width: 1920, height: 1080 });
  const id = 'fig-engine-temperature-evolution';
  const frame = await openInViewer(page, id, CHARTS.find((c) => c.id === id)!.drawn, 'light');
  const sizeBefore = Object.values(await textSizes(frame))[0];
  await stageFullscreen(page);
  await expect.poll(async () => Object.values(await textSizes(frame))[0]).toBeGreaterThan(sizeBefore * 1.3);
  // The reading of 1960 (700 ℃) on the temperature curve, in the page's pixels.
  const point = await frame.evaluate(() => {
    const gd = document.getElementById('chart') as any;
    const { xaxis, yaxis } = gd._fullLayout;
    const box = gd.getBoundingClientRect();
    return { x: box.left + xaxis._offset + xaxis.c2p(1960), y: box.top + yaxis._offset + yaxis.c2p(700) };
  });
  const frameBox = (await page.locator('iframe').boundingBox())!;
  await page.mouse.move(frameBox.x + point.x - 30, frameBox.y + point.y);
  await page.mouse.move(frameBox.x + point.x, frameBox.y + point.y, { steps: 5 });
  await expect(frame.locator('.hoverlayer .hovertext')).toContainText('1960 年：700 ℃');
});
