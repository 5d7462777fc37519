import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { itemKeys, pageErrors } from '../_runtime/figure-pages';

const ID = 'fig-specific-strength-vs-mach';
const DOC = `/animations/${ID}/index.html`;

// Material, band colour, label colour, as drawn (the theme's series / seriesText, ink, steel grey).
const MATERIALS: Array<[string, string, string]> = [
  ['树脂基复合材料', 'rgb(236, 72, 153)', 'rgb(219, 39, 119)'],
  ['铝基复合材料', 'rgb(249, 115, 22)', 'rgb(234, 88, 12)'],
  ['钛基复合材料', 'rgb(6, 182, 212)', 'rgb(8, 145, 178)'],
  ['先进碳碳材料', 'rgb(43, 38, 32)', 'rgb(43, 38, 32)'],
  ['高温合金', 'rgb(245, 158, 11)', 'rgb(217, 119, 6)'],
  ['不锈钢', 'rgb(154, 147, 138)', 'rgb(107, 100, 89)'],
  ['钛', 'rgb(168, 85, 247)', 'rgb(147, 51, 234)'],
  ['铝', 'rgb(16, 185, 129)', 'rgb(4, 120, 87)'],
];
const NAMES = MATERIALS.map(([name]) => name);

async function open(page: Page, query = '') {
  await page.goto(DOC + query);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('specific strength vs Mach number', () => {
  test('draws the eight bands, then their eight labels in one trace in the same order, in their colours', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const drawn = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const traces = Array.from(gd.querySelectorAll('.scatterlayer .trace'));
      return {
        names: gd.data.map((t: any) => t.name),
        texts: gd.data.slice(8).map((t: any) => t.text),
        annotations: (gd.layout.annotations ?? []).length,
        bands: traces.slice(0, 8).map((g: any) => getComputedStyle(g.querySelector('path.js-line')).stroke),
        labels: traces.slice(8).flatMap((g: any) => Array.from(g.querySelectorAll('.textpoint text'))
          .map((t: any) => [t.textContent, getComputedStyle(t).fill])),
      };
    });
    expect(drawn.names).toEqual([...NAMES, '材料名称']);
    expect(drawn.texts).toEqual([NAMES]);
    expect(drawn.annotations).toBe(0);
    expect(drawn.bands).toEqual(MATERIALS.map(([, band]) => band));
    expect(drawn.labels).toEqual(MATERIALS.map(([name, , label]) => [name, label]));
    expect(errors).toEqual([]);
  });

  test('only the eight labels drag; hovering a band reads its Mach number and specific strength', async ({ page }) => {
    await open(page);
    expect(await itemKeys(page)).toEqual(NAMES.map((n) => `t:${n}#0`));
    const p = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const box = gd.getBoundingClientRect();
      const { xaxis, yaxis } = gd._fullLayout;
      return { x: box.left + xaxis._offset + xaxis.l2p(2.8), y: box.top + yaxis._offset + yaxis.l2p(8.2) };
    });
    await page.mouse.move(p.x, p.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('钛：马赫 2.8，比强度 8.2');
  });

  test('export mode hides the buttons and the mode bar', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
  });

});

