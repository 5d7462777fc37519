import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, item, itemKeys, labelCentre, pageErrors, requestExport, screenOf } from '../_runtime/figure-pages';

const ID = 'fig-strength-density-evolution';
const LABELS = ['石料', '木材', '青铜', '铸铁', '钢', '铝', '复合材料', '碳纤维增强塑料', '芳纶增强塑料'];
// Their colours as drawn in the light theme: axis grey, series text colours 6 down to 0, warn.
const COLOURS = [
  'rgb(154, 147, 138)', 'rgb(79, 70, 229)', 'rgb(8, 145, 178)', 'rgb(4, 120, 87)', 'rgb(101, 163, 13)',
  'rgb(217, 119, 6)', 'rgb(234, 88, 12)', 'rgb(219, 39, 119)', 'rgb(225, 29, 72)',
];

async function open(page: Page, query = '') {
  await page.goto(`/animations/${ID}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('strength-to-density evolution', () => {
  test('draws the dense curve, the end marker, then the nine labels in their colours; only the labels drag', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const { traces, labels } = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        traces: gd.data.map((t: any) => ({ name: t.name, mode: t.mode, x: t.x, y: t.y, text: t.text, hoverinfo: t.hoverinfo })),
        labels: Array.from(gd.querySelectorAll('.scatterlayer .trace')).slice(2).flatMap((g: any) =>
          Array.from(g.querySelectorAll('.textpoint text')).map((t: any) => [t.textContent, getComputedStyle(t).fill])),
      };
    });
    expect(traces.map((t) => t.name)).toEqual(['强度/密度演进', '现代先进材料', '材料']);
    expect(traces[2]).toMatchObject({ mode: 'text', hoverinfo: 'skip', text: LABELS });
    expect(labels).toEqual(LABELS.map((t, i) => [t, COLOURS[i]]));
    const curve = traces[0];
    expect(curve.hoverinfo).toBe('skip');
    expect(curve.x).toHaveLength(400);
    expect([curve.x[0], curve.y[0]]).toEqual([1600, 0.2]);
    expect(curve.x.at(-1)).toBe(2000);
    expect(curve.y.at(-1)).toBeCloseTo(10, 9);
    expect(curve.x[200]).toBeCloseTo(1800.5, 0);
    expect(curve.y[200]).toBeCloseTo(1.003, 3);
    expect(await itemKeys(page)).toEqual(LABELS.map((t) => `t:${t}#0`));
    expect(errors).toEqual([]);
  });

  test('nothing of the curve is drawn left of 1600 or right of 2000', async ({ page }) => {
    await open(page);
    // Every point of the drawn path, control points included, in plot-area pixels.
    const span = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const d = gd.querySelector('.scatterlayer .trace path.js-line').getAttribute('d');
      const xs = [...d.matchAll(/(-?[\d.]+),(-?[\d.]+)/g)].map((m: string[]) => Number(m[1]));
      const { xaxis } = gd._fullLayout;
      return { min: Math.min(...xs), max: Math.max(...xs), at1600: xaxis.l2p(1600), at2000: xaxis.l2p(2000), at1550: xaxis.l2p(1550) };
    });
    expect(span.min).toBeCloseTo(span.at1600, 0);
    expect(span.max).toBeCloseTo(span.at2000, 0);
    // The axis itself runs 50 years further on each side.
    expect(span.at1600 - span.at1550).toBeGreaterThan(50);
  });

  test('the end marker reads the modern specific strength; the curve itself has no hover', async ({ page }) => {
    await open(page);
    const end = await screenOf(page, 2000, 10);
    await page.mouse.move(end.x, end.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('2000 年：比强度 10（ln×10⁶）');
    const mid = await screenOf(page, 1800, 1.0);
    await page.mouse.move(mid.x, mid.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveCount(0);
  });

  test('a dragged label is kept across a reload and returns on reset', async ({ page }) => {
    await open(page);
    await drag(page, await labelCentre(page, 't:钢#0'), 50, -50);
    const moved = await item(page, 't:钢#0');
    expect(moved.x).toBeGreaterThan(1812);
    expect(moved.y).toBeGreaterThan(1.55);
    // Only the dragged point of the labels' trace moves.
    const labels = await page.evaluate(() => (document.getElementById('chart') as any).data[2]);
    expect(labels.x.filter((_: number, i: number) => i !== 4)).toEqual([1598, 1599.58, 1705, 1751.2, 1935.27, 1899.55, 1923, 1955.96]);
    expect([labels.x[4], labels.y[4]]).toEqual([moved.x, moved.y]);
    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    expect(await item(page, 't:钢#0')).toMatchObject({ x: moved.x, y: moved.y });
    await page.getByRole('button', { name: '重置布局' }).click();
    expect(await item(page, 't:钢#0')).toMatchObject({ x: 1812, y: 1.55 });
  });

  test('export mode shows neither buttons nor mode bar; the export request gets a 2500 × 1795 PNG', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);

    await open(page);
    expect(await requestExport(page)).toEqual({ module: ID, ok: true, size: [2500, 1795] });
  });
});
