import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors, requestExport, screenOf } from '../_runtime/figure-pages';

const ID = 'fig-cutting-tool-speed';
const LABELS = ['碳素工具钢', '高速钢', '钨钴铬硬质合金', '烧结碳化钨', '金属陶瓷', '立方氮化硼', '多晶金刚石', '陶瓷'];
// Their colours as drawn in the light theme.
const COLOURS = [
  'rgb(154, 147, 138)', 'rgb(79, 70, 229)', 'rgb(8, 145, 178)', 'rgb(219, 39, 119)',
  'rgb(4, 120, 87)', 'rgb(147, 51, 234)', 'rgb(234, 88, 12)', 'rgb(101, 163, 13)',
];

async function open(page: Page, query = '') {
  await page.goto(`/animations/${ID}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('cutting speed of tool materials', () => {
  test('draws the curve, then the eight labels in their colours, no annotations; the labels drag', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const fig = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const traces = Array.from(gd.querySelectorAll('.scatterlayer .trace'));
      return {
        traces: gd.data.map((t: any) => ({ name: t.name, mode: t.mode, x: t.x, y: t.y, text: t.text, hoverinfo: t.hoverinfo })),
        labels: traces.slice(1).flatMap((g: any) => Array.from(g.querySelectorAll('.textpoint text'))
          .map((t: any) => [t.textContent, getComputedStyle(t).fill, getComputedStyle(t).fontSize])),
        annotations: gd.layout.annotations ?? [],
      };
    });
    expect(fig.traces).toHaveLength(2);
    const [curve, labels] = fig.traces;
    expect(curve).toMatchObject({ name: 'lg[切削速度]', mode: 'lines' });
    expect(curve.x).toHaveLength(25);
    expect([curve.x[0], curve.y[0]]).toEqual([1750, 1]);
    expect(labels).toMatchObject({ mode: 'text', hoverinfo: 'skip', text: LABELS });
    expect(labels.x.map((x: number, i: number) => [x, labels.y[i]])).toEqual([
      [1800, 1.45], [1908, 1.28], [1880.49, 1.84], [1913.11, 2.4], [1933.29, 2.96], [1957.12, 3.53], [1990, 3.78], [1971.92, 3.1],
    ]);
    // Drawn in the theme's series text colours (碳素工具钢 in the axis grey), 14 px each.
    expect(fig.labels).toEqual(LABELS.map((t, i) => [t, COLOURS[i], '14px']));
    expect(fig.annotations).toEqual([]);
    expect(await itemKeys(page)).toEqual(LABELS.map((t) => `t:${t}#0`));
    expect(errors).toEqual([]);
  });

  test('a dragged label moves alone and returns on reset', async ({ page }) => {
    await open(page);
    await page.evaluate(() => localStorage.clear());
    const key = 't:金属陶瓷#0';
    const others = () => page.evaluate(() => {
      const t = (document.getElementById('chart') as any).data[1];
      return t.x.map((x: number, i: number) => [x, t.y[i]]).filter((_: unknown, i: number) => i !== 4);
    });
    const before = await others();
    const from = await labelCentre(page, key);
    await drag(page, from, 60, 40);
    expectNear(await labelCentre(page, key), { x: from.x + 60, y: from.y + 40 }, 2);
    const moved = await item(page, key);
    expect(moved.x).toBeGreaterThan(1933.29);
    expect(moved.y).toBeLessThan(2.96);
    expect(await others()).toEqual(before);
    await page.getByRole('button', { name: '重置布局' }).click();
    expect(await item(page, key)).toMatchObject({ x: 1933.29, y: 2.96 });
  });

  test('ticks: years at 13 px, lg v in half steps at 12 px', async ({ page }) => {
    await open(page);
    const ticks = (axis: string) => page.locator(`.${axis}tick text`).evaluateAll((els) =>
      els.map((e) => [e.textContent, getComputedStyle(e).fontSize]));
    expect(await ticks('x')).toEqual(['1750', '1800', '1850', '1900', '1950', '2000'].map((t) => [t, '13px']));
    expect(await ticks('y')).toEqual(['1', '1.5', '2', '2.5', '3', '3.5', '4'].map((t) => [t, '12px']));
  });

  test('hovering the curve reads year and lg v', async ({ page }) => {
    await open(page);
    const p = await screenOf(page, 1950, 3.05);
    await page.mouse.move(p.x, p.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('1950 年：lg v = 3.05');
  });

  test('export mode shows neither buttons nor mode bar; the export request gets a 2500 × 1795 PNG', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);

    await open(page);
    expect(await requestExport(page)).toEqual({ module: ID, ok: true, size: [2500, 1795] });
  });
});
