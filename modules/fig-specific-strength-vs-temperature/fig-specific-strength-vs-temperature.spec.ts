import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors, screenOf, stored } from '../_runtime/figure-pages';

const ID = 'fig-specific-strength-vs-temperature';
const DOC = `/animations/${ID}/index.html`;

// Caption, bubble colour as drawn, drawn diameter (2.6 × the listed radius).
const BUBBLES: Array<[string, string, number]> = [
  ['金属基<br>复合材料', 'rgb(249, 115, 22)', 119.6],
  ['陶瓷', 'rgb(168, 85, 247)', 98.8],
  ['金属间化<br>合物及其<br>复合材料', 'rgb(99, 102, 241)', 150.8],
  ['陶瓷基<br>复合材料', 'rgb(16, 185, 129)', 135.2],
  ['碳/碳<br>复合材料', 'rgb(43, 38, 32)', 140.4],
];
const PLACARD = '传统材料（钛合金和高温合金）';

async function open(page: Page, query = '') {
  await page.goto(DOC + query);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('specific strength against service temperature', () => {
  test('draws the envelope, its hatched region, then the bubbles at 2.6 × radius, then their white captions', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const drawn = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const traces = Array.from(gd.querySelectorAll('.scatterlayer .trace')) as Element[];
      const region = traces[1].querySelector('path.js-fill') as SVGPathElement;
      return {
        names: gd.data.map((t: any) => t.name),
        texts: gd.data[3].text,
        line: getComputedStyle(traces[0].querySelector('path.js-line')!).stroke,
        regionFill: region.style.fill,
        pattern: gd.querySelector('pattern') !== null,
        bubbles: (Array.from(traces[2].querySelectorAll('path.point')) as SVGPathElement[])
          .map((dot) => [getComputedStyle(dot).fill, dot.getBBox().width]),
        captions: Array.from(traces[3].querySelectorAll('.textpoint text')).map((t) => [t.textContent, getComputedStyle(t).fill]),
        annotations: gd.layout.annotations.map((a: any) => a.text),
      };
    });
    expect(drawn.names).toEqual(['传统材料包络', PLACARD, '先进材料', '先进材料名称']);
    expect(drawn.texts).toEqual(BUBBLES.map(([c]) => c));
    expect(drawn.line).toBe('rgb(225, 29, 72)');
    expect(drawn.regionFill).toMatch(/^url\(/);
    expect(drawn.pattern).toBe(true);
    expect(drawn.bubbles).toHaveLength(BUBBLES.length);
    drawn.bubbles.forEach(([fill, width], i) => {
      expect(fill).toBe(BUBBLES[i][1]);
      expect(Math.abs((width as number) - BUBBLES[i][2])).toBeLessThan(0.5);
    });
    expect(drawn.captions).toEqual(BUBBLES.map(([c]) => [c.replace(/<br>/g, ''), 'rgb(255, 255, 255)']));
    expect(drawn.annotations).toEqual(['传统材料<br>（钛合金和高温合金）', '不同材料的比强度和工作温度的比较']);
    expect(errors).toEqual([]);
  });

  test('hover reads the envelope, names the region and each bubble, in a box of its colour', async ({ page }) => {
    await open(page);
    // Inside the region Plotly lets the later, filled trace answer; just above it the line does.
    const cases: Array<[number, number, string, string]> = [
      [50, 800, '传统材料包络：50，760 ℃', 'rgb(225, 29, 72)'],
      [20, 250, `${PLACARD}区域`, 'rgb(252, 226, 239)'],
      [75, 1100, '金属间化合物及其复合材料', BUBBLES[2][1]],
      [133, 2000, '碳/碳复合材料', BUBBLES[4][1]],
      [55, 1620, '陶瓷', BUBBLES[1][1]],
    ];
    for (const [x, y, text, fill] of cases) {
      const p = await screenOf(page, x, y);
      await page.mouse.move(p.x, p.y);
      await expect(page.locator('.hoverlayer .hovertext')).toHaveText(text);
      await expect(page.locator('.hoverlayer .hovertext path')).toHaveCSS('fill', fill);
    }
  });

  test('the five captions and the placard drag; the bubbles stay, and reset brings the captions back', async ({ page }) => {
    await open(page);
    await page.evaluate(() => localStorage.clear());
    const captions = BUBBLES.map(([c]) => `t:${c}#0`);
    expect(await itemKeys(page)).toEqual([...captions, `a:${PLACARD}#0`]);

    const key = captions[2];
    const from = await labelCentre(page, key);
    await drag(page, from, 0, 120);
    await expect.poll(async () => (await labelCentre(page, key)).y).toBeGreaterThan(from.y + 100);
    const moved = await item(page, key);
    expect(moved.y).toBeLessThan(moved.oy);
    // The bubble stays where it was; the other captions too.
    const data = await page.evaluate(() => (document.getElementById('chart') as any).data);
    expect(data[2].y).toEqual([1450, 1620, 1150, 1560, 2070]);
    expect(data[3].y.filter((_: number, i: number) => i !== 2)).toEqual([1450, 1620, 1560, 2070]);
    expect((await stored(page, ID)).items[key]).toMatchObject({ x: 75 });

    await page.getByRole('button', { name: '重置布局' }).click();
    await expect.poll(async () => (await item(page, key)).y).toBe(1150);
    expectNear(await labelCentre(page, key), from);
    expect(await stored(page, ID)).toBeNull();
  });

  test('an arrangement stored by an older version moves only the labels it still matches', async ({ page }) => {
    const errors = pageErrors(page);
    const old = {
      items: {
        't:陶瓷#0': { text: '陶瓷', x: 60, y: 1750 },
        't:金属基复合材料#0': { text: '金属基复合材料', x: 1, y: 1 },
        't:陶瓷基<br>复合材料#0': { text: '陶瓷基复合材料', x: 2, y: 2 },
        't:3': { text: '高速钢', x: 3, y: 3 },
        'a:传统材料#0': { text: '传统材料', x: 4, y: 4 },
      },
      note: 'kept',
    };
    await page.addInitScript((v) => localStorage.setItem('lf-labels:fig-specific-strength-vs-temperature', v), JSON.stringify(old));
    await open(page);
    const positions = await page.evaluate(() => (document.getElementById('chart') as any)._lfLabelsItems.map((it: any) => [it.key, it.x, it.y]));
    expect(positions).toEqual([
      ['t:金属基<br>复合材料#0', 30, 1450],
      ['t:陶瓷#0', 60, 1750],
      ['t:金属间化<br>合物及其<br>复合材料#0', 75, 1150],
      ['t:陶瓷基<br>复合材料#0', 105, 1560],
      ['t:碳/碳<br>复合材料#0', 133, 2070],
      [`a:${PLACARD}#0`, 38, 520],
    ]);
    const data = await page.evaluate(() => (document.getElementById('chart') as any).data);
    expect(data[3].x).toEqual([30, 60, 75, 105, 133]);
    expect(data[2].x).toEqual([30, 55, 75, 105, 133]);
    expect(errors).toEqual([]);
  });

  test('export mode hides the buttons and the mode bar', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
  });
});
