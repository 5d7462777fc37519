import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors, requestExport, screenOf, stored } from '../_runtime/figure-pages';

const ID = 'fig-material-start-time';
const LABELS = [
  '石器100 万年前', '陶器约 1 万年前', '青铜公元前 5000 年', '铁器公元前 1200 年', '水泥公元 0 年',
  '钢公元 1800 年', '高分子材料20 世纪初', '硅公元 1950 年', '先进复合材料21 世纪',
];
const DECADES = ['100 万年', '10 万年', '1 万年', '1000 年', '100 年', '10 年'];

async function open(page: Page, query = '') {
  await page.goto(`/animations/${ID}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

/** Screen box of annotation `i` as drawn. */
function annotationBox(page: Page, i: number) {
  return page.locator(`g.annotation[data-index="${i}"] text.annotation-text`).boundingBox();
}

/** Everything a wrong drag or zoom could change: axis ranges, annotation places, leader paths. */
function snapshot(page: Page) {
  return page.evaluate(() => {
    const gd = document.getElementById('chart') as any;
    return {
      x: gd._fullLayout.xaxis.range,
      y: gd._fullLayout.yaxis.range,
      annotations: gd.layout.annotations.map((a: any) => [a.x, a.y]),
      drawn: [...gd.querySelectorAll('g.annotation')].map((g: Element) => g.getBoundingClientRect().toJSON()),
      leaders: [...gd.querySelectorAll('.scatterlayer .trace')].slice(0, 9).map((t: Element) => t.querySelector('path.js-line')!.getAttribute('d')),
    };
  });
}

test.describe('logarithmic materials timeline', () => {
  test('draws 11 traces and 16 annotations; only the nine material labels drag', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const fig = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        traces: gd.data.length,
        texts: [...gd.querySelectorAll('g.annotation text.annotation-text')].map((t: Element) => t.textContent),
      };
    });
    expect(fig.traces).toBe(11);
    expect(fig.texts).toEqual([...LABELS, ...DECADES, '今天']);
    expect(await itemKeys(page)).toEqual(LABELS.map((t) => `a:${t}#0`));
    expect(errors).toEqual([]);
  });

  test('older lies left: decade texts run from 100 万年 to 10 年, 青铜 left of 铁器 and 水泥', async ({ page }) => {
    await open(page);
    const left = async (i: number) => (await annotationBox(page, i))!.x;
    const decades = await Promise.all(DECADES.map((_, k) => left(9 + k)));
    expect([...decades].sort((a, b) => a - b)).toEqual(decades);
    const [bronze, iron, cement] = [await left(2), await left(3), await left(4)];
    expect(bronze).toBeLessThan(iron);
    expect(bronze).toBeLessThan(cement);
    // The gate of today lies right of every node.
    expect((await screenOf(page, 0, 0)).x).toBeGreaterThan((await screenOf(page, 1.415, 0)).x);
  });

  for (const [i, name, era, age, border] of [
    [0, '石器', '100 万年前', '距今 100 万 年', 'rgb(236, 72, 153)'],
    [2, '青铜', '公元前 5000 年', '距今 7026 年', 'rgb(245, 158, 11)'],
    [8, '先进复合材料', '21 世纪', '距今 26 年', 'rgb(225, 29, 72)'],
  ] as const) {
    test(`hovering the ${name} node reads “${age}” in a label edged in the node colour`, async ({ page }) => {
      await open(page);
      const x = await page.evaluate((i) => (document.getElementById('chart') as any).data[10].x[i], i);
      const p = await screenOf(page, x, 0);
      await page.mouse.move(p.x + 8, p.y - 6);
      const label = page.locator('.hoverlayer .hovertext');
      await expect(label.locator('text tspan.line')).toHaveText([`${name}　${era}`, age]);
      await expect(label.locator('path')).toHaveCSS('stroke', border);
    });
  }

  test('neither the wheel nor a drag on the chart zooms or pans it', async ({ page }) => {
    await open(page);
    const before = await snapshot(page);
    const empty = await screenOf(page, 4.5, 1.2);
    await page.mouse.move(empty.x, empty.y);
    await page.mouse.wheel(0, -400);
    await page.mouse.wheel(0, 400);
    await drag(page, empty, 160, 40);
    await page.mouse.dblclick(empty.x, empty.y);
    expect(await snapshot(page)).toEqual(before);
  });

  test('the dotted today gate runs clear of the word 今天', async ({ page }) => {
    await open(page);
    const word = (await annotationBox(page, 15))!;
    // The gate is the fourth shape: a vertical line at x = 0.
    const gate = (await page.locator('.shapelayer path').nth(3).boundingBox())!;
    expect(word.x).toBeGreaterThan(gate.x + gate.width + 2);
  });

  test('in full screen every text grows with the chart, and the export keeps the code sizes', async ({ page }) => {
    await page.setViewportSize({ width: 1920, height: 1080 });
    await open(page);
    // 0 for a text the chart is redrawing at that moment (the polls below ask again).
    const heights = () => Promise.all([0, 9, 15].map(async (i) => (await annotationBox(page, i))?.height ?? 0));
    const era = () => page.locator('g.annotation[data-index="0"] tspan[style*="font-size"]').evaluate((t) => t.getBoundingClientRect().height);
    const [label, decade, today] = await heights();
    const eraBefore = await era();
    await page.click('#bFs');
    await expect(page.locator('#bFs')).toHaveText('退出全屏');
    await expect.poll(async () => (await heights())[1]).toBeGreaterThan(decade * 1.3);
    const [label2, , today2] = await heights();
    expect(label2).toBeGreaterThan(label * 1.3);
    expect(today2).toBeGreaterThan(today * 1.3);
    expect(await era()).toBeGreaterThan(eraBefore * 1.3);
    const exported = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return gd._lfExportLayout(JSON.parse(JSON.stringify(gd.layout))).annotations.map((a: any) => a.font.size);
    });
    expect(exported).toEqual([...Array(9).fill(16), ...Array(6).fill(12), 13]);
    await page.click('#bFs');
    await expect(page.locator('#bFs')).toHaveText('全屏');
    await expect.poll(async () => (await heights())[1]).toBeCloseTo(decade, 0);
  });

  test('the decade texts and 今天 do not drag', async ({ page }) => {
    await open(page);
    const before = await snapshot(page);
    // Grabbed on the text and at its anchor point (where a draggable label's hit area is centred).
    for (const i of [9, 12, 15]) {
      const b = (await annotationBox(page, i))!;
      await drag(page, { x: b.x + b.width / 2, y: b.y + b.height / 2 }, -60, 50);
      const [x, y] = before.annotations[i];
      await drag(page, await screenOf(page, x, y), -60, 50);
    }
    expect(await snapshot(page)).toEqual(before);
    expect(await stored(page, ID)).toBeNull();
  });

  test('a dragged material label moves alone: its leader keeps pointing at the code position', async ({ page }) => {
    await open(page);
    const key = 'a:钢公元 1800 年#0';
    const before = await snapshot(page);
    const centre = await labelCentre(page, key);
    // Grabbed on its name, just under the anchor at the label's top edge (the hit area is centred there).
    const code = await item(page, key);
    const anchor = await screenOf(page, code.x, code.y);
    await drag(page, { x: anchor.x, y: anchor.y + 8 }, -80, 40);
    expectNear(await labelCentre(page, key), { x: centre.x - 80, y: centre.y + 40 }, 2);
    const moved = await item(page, key);
    // Reversed axis: moving left goes back in time.
    expect(moved.x).toBeGreaterThan(moved.ox);
    expect(moved.y).toBeLessThan(moved.oy);
    const after = await snapshot(page);
    expect(after.leaders).toEqual(before.leaders);
    expect(after.annotations.filter((_, i) => i !== 5)).toEqual(before.annotations.filter((_, i) => i !== 5));
    expect(Object.keys((await stored(page, ID)).items)).toEqual([key]);
  });

  test('an arrangement stored by an older version loads without error and moves only matching labels', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const code = await snapshot(page);
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({
      items: {
        'a:3': { text: '铁器 公元前1200年', x: 1, y: 1 },
        't:0': { x: 5, y: 1 },
        'a:石器#0': { text: '石器', x: 2, y: -1 },
        'aa:今天#0': { text: '今天', ax: 40, ay: 40 },
        'a:钢公元 1800 年#0': { text: '钢公元 1800 年', x: 2.7, y: -0.7 },
      },
    })), `lf-labels:${ID}`);
    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    const after = await snapshot(page);
    expect(after.annotations[5]).toEqual([2.7, -0.7]);
    expect(after.annotations.filter((_, i) => i !== 5)).toEqual(code.annotations.filter((_, i) => i !== 5));
    expect(after.leaders).toEqual(code.leaders);
    // The legacy index keys are dropped (their texts match nothing); unknown text keys stay untouched.
    expect(Object.keys((await stored(page, ID)).items).sort()).toEqual(['a:石器#0', 'a:钢公元 1800 年#0', 'aa:今天#0']);
    expect(errors).toEqual([]);
  });

  test('export mode: no controls, a 768 px page with a 640 px chart at any window size', async ({ page }) => {
    for (const viewport of [{ width: 1400, height: 918 }, { width: 1024, height: 600 }]) {
      await page.setViewportSize(viewport);
      await open(page, '?export=1');
      await expect(page.locator('.btnrow')).toBeHidden();
      await expect(page.locator('.modebar')).toHaveCount(0);
      expect(await page.evaluate(() => document.body.getBoundingClientRect().height)).toBe(768);
      expect((await page.locator('#chart').boundingBox())!.height).toBe(640);
    }
  });

  test('the export request gets a 2500 × 1795 PNG', async ({ page }) => {
    await open(page);
    expect(await requestExport(page)).toEqual({ module: ID, ok: true, size: [2500, 1795] });
  });
});
