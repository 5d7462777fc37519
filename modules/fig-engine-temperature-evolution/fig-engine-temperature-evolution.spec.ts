import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors, requestExport, screenOf } from '../_runtime/figure-pages';

const ID = 'fig-engine-temperature-evolution';
const ARROWS = ['蒸汽机', '30 年代气冷式航空发动机', '现代涡轮喷气发动机'];

async function open(page: Page, query = '') {
  await page.goto(`/animations/${ID}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('engine operating temperature', () => {
  test('draws the curve, three marks, three arrow labels and the footnote; only the arrow texts drag', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const fig = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        traces: gd.data.map((t: any) => ({ name: t.name, mode: t.mode, x: t.x, y: t.y })),
        annotations: gd.layout.annotations.map((a: any) => ({ text: a.text, x: a.x, y: a.y, ax: a.ax, ay: a.ay, arrow: a.showarrow })),
      };
    });
    expect(fig.traces.map((t) => [t.name, t.mode])).toEqual([['发动机工作温度', 'lines'], [undefined, 'markers']]);
    expect(fig.traces[0].x).toHaveLength(12);
    expect([fig.traces[0].x.at(-1), fig.traces[0].y.at(-1)]).toEqual([1985, 1220]);
    expect(fig.traces[1].x.map((x, i) => [x, fig.traces[1].y[i]])).toEqual([[1900, 210], [1932, 300], [1984, 1220]]);
    expect(fig.annotations).toEqual([
      { text: '蒸汽机', x: 1900, y: 215, ax: -45, ay: 40, arrow: true },
      { text: '30 年代气冷式航空发动机', x: 1932, y: 300, ax: 95, ay: 45, arrow: true },
      { text: '现代涡轮喷气发动机', x: 1984, y: 1215, ax: -150, ay: 30, arrow: true },
      expect.objectContaining({ text: '在本世纪内由于采用了现代材料使发动机工作温度急剧上升，<br>因而发动机的理论效率大大提高。', arrow: false }),
    ]);
    expect(await itemKeys(page)).toEqual(ARROWS.map((t) => `aa:${t}#0`));
    // Two lines, below the axis title.
    const note = await page.locator('g.annotation[data-index="3"]').boundingBox();
    const title = await page.locator('.xtitle').boundingBox();
    expect(note!.y).toBeGreaterThan(title!.y + title!.height);
    expect(await page.locator('g.annotation[data-index="3"] text tspan.line').count()).toBe(2);
    expect(errors).toEqual([]);
  });

  test('hovering the curve reads year and temperature', async ({ page }) => {
    await open(page);
    const p = await screenOf(page, 1960, 700);
    await page.mouse.move(p.x, p.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('1960 年：700 ℃');
  });

  test('a dragged arrow text moves while its arrow head stays; reset brings back the code offset', async ({ page }) => {
    await open(page);
    const key = 'aa:30 年代气冷式航空发动机#0';
    // The arrow line runs from the text to the head: its path ends at the head.
    const head = () => page.evaluate(() => {
      const d = document.querySelector('g.annotation[data-index="1"] .annotation-arrow-g path')!.getAttribute('d')!;
      const [x, y] = d.split('L')[1].split(',').map(Number);
      return { x, y };
    });
    const headBefore = await head();
    const textBefore = await labelCentre(page, key);
    await drag(page, textBefore, 60, -40);
    expect(await item(page, key)).toMatchObject({ ax: 95 + 60, ay: 45 - 40 });
    expectNear(await labelCentre(page, key), { x: textBefore.x + 60, y: textBefore.y - 40 }, 2);
    expectNear(await head(), headBefore);

    await page.getByRole('button', { name: '重置布局' }).click();
    expect(await item(page, key)).toMatchObject({ ax: 95, ay: 45 });
    expectNear(await labelCentre(page, key), textBefore);
  });

  test('export mode shows neither buttons nor mode bar; the export request gets a 2500 × 1795 PNG', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
    const box = await page.locator('#chart').boundingBox();
    expect(box!.height).toBeCloseTo(918 - 140, 0);

    await open(page);
    await expect(page.locator('.modebar')).toHaveCount(1);
    expect(await requestExport(page)).toEqual({ module: ID, ok: true, size: [2500, 1795] });
  });
});
