import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors, screenOf } from '../_runtime/figure-pages';

const ID = 'fig-blade-materials-history';
const DOC = `/animations/${ID}/index.html`;

const NAMES = ['普通铸件', '定向凝固超级合金', '共晶合金', '单晶合金', '弥散强化超级合金', '隔热涂层', '纤维增强超级合金', '碳-碳', '陶瓷复合材料'];
// Where each label's text is designed to sit, in data units (year, ℃).
const LABEL_AT: Array<[number, number]> = [
  [1952, 868], [1984, 1035], [1969, 1300], [1972.5, 1120], [2019.5, 1487], [1980, 1452], [2018.5, 1590], [1995, 1648], [1993.5, 1730],
];

async function open(page: Page, query = '') {
  await page.goto(DOC + query);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

async function expectLabelsAtDesign(page: Page) {
  for (const [i, name] of NAMES.entries()) {
    expectNear(await labelCentre(page, `aa:${name}#0`), await screenOf(page, ...LABEL_AT[i]), 2);
  }
}

test.describe('blade materials history', () => {
  test('draws 18 edge traces, lower before upper, with the computed edges', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const data = await page.evaluate(() => (document.getElementById('chart') as any).data.map((t: any) => ({ name: t.name, x: t.x, y: t.y, fill: t.fill })));
    expect(data.map((t) => t.name)).toEqual(NAMES.flatMap((n) => [`${n}（下缘）`, `${n}（上缘）`]));
    expect(data.filter((t) => t.fill === 'tonexty').map((t) => t.name)).toEqual(NAMES.map((n) => `${n}（上缘）`));
    const at = (i: number, year: number) => data[i].y[data[i].x.indexOf(year)];
    expect(at(11, 2025)).toBe(1569);
    // The ceramic band closes to a point at its tip, where the trend arrow starts.
    expect([at(16, 2017), at(17, 2017)]).toEqual([1746, 1746]);
    expect(errors).toEqual([]);
  });

  test('hovering the coating band’s upper edge at 2025 names the edge and adds the coating note', async ({ page }) => {
    await open(page);
    const p = await screenOf(page, 2025, 1569);
    await page.mouse.move(p.x - 1, p.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('隔热涂层（上缘）：2025 年，表面温度 1569 ℃ · 与单晶基体叠加使用，沿用至今');
  });

  test('annotations: nine arrow labels, the trend arrow, the note and the pinned footnote; all but the footnote drag', async ({ page }) => {
    await open(page);
    const ann = await page.evaluate(() => (document.getElementById('chart') as any).layout.annotations.map((a: any) => a.text));
    expect(ann).toEqual([...NAMES, '', '二代 / 三代 / 四代持续抬升', expect.stringMatching(/^注：实线带止于右缘＝沿用至今/)]);
    expect(await itemKeys(page)).toEqual([...NAMES.map((n) => `aa:${n}#0`), 'aa:#0', 'a:二代 / 三代 / 四代持续抬升#0']);
  });

  for (const viewport of [{ width: 1400, height: 918 }, { width: 820, height: 600 }]) {
    test(`arrow label texts sit on their data positions in a ${viewport.width} × ${viewport.height} window, fitted before the first plot`, async ({ page }) => {
      // Counts the chart library's relayouts from the moment the library arrives.
      await page.addInitScript(() => {
        const w = window as unknown as { relayouts: number; Plotly?: { relayout: (...a: unknown[]) => unknown } };
        w.relayouts = 0;
        let lib: typeof w.Plotly;
        Object.defineProperty(window, 'Plotly', {
          configurable: true,
          get: () => lib,
          set(v) {
            lib = v;
            const relayout = v.relayout;
            v.relayout = function (this: unknown, ...args: unknown[]) {
              w.relayouts++;
              return relayout.apply(this, args);
            };
          },
        });
      });
      await page.setViewportSize(viewport);
      await open(page);
      await expectLabelsAtDesign(page);
      expect(await page.evaluate(() => (window as unknown as { relayouts: number }).relayouts)).toBe(0);
    });
  }

  test('reset returns a dragged label to its calibrated place', async ({ page }) => {
    await page.setViewportSize({ width: 820, height: 600 });
    await open(page);
    await drag(page, await labelCentre(page, 'aa:隔热涂层#0'), 90, 70);
    const moved = await item(page, 'aa:隔热涂层#0');
    expect(moved.ax - moved.oax).toBeCloseTo(90, 0);
    await page.getByRole('button', { name: '重置布局' }).click();
    await expectLabelsAtDesign(page);
  });

  test('an arrangement stored by an older version (unknown keys, changed texts) loads without moving a label', async ({ page }) => {
    const errors = pageErrors(page);
    await page.goto('/animations/_template/figure-template.html');
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({
      items: {
        'aa:3': { ax: 300, ay: 300 },
        'aa:镍基单晶#0': { text: '镍基单晶', ax: 300, ay: -300 },
        'aa:隔热涂层#0': { text: '热障涂层', ax: -200, ay: 100 },
        'a:二代 / 三代 / 四代持续抬升#0': { text: '二代/三代', x: 1960, y: 1700 },
      },
    })), `lf-labels:${ID}`);
    await open(page);
    await expectLabelsAtDesign(page);
    expect(await item(page, 'a:二代 / 三代 / 四代持续抬升#0')).toMatchObject({ x: 2006, y: 1295 });
    expect(errors).toEqual([]);
  });

  test('export mode hides the buttons and the mode bar', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
  });

});

