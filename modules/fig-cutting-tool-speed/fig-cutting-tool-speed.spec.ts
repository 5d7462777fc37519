import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { itemKeys, pageErrors, requestExport, screenOf } from '../_runtime/figure-pages';

const ID = 'fig-cutting-tool-speed';
const LABELS = ['碳素工具钢', '高速钢', '钨钴铬硬质合金', '烧结碳化钨', '金属陶瓷', '立方氮化硼', '多晶金刚石', '陶瓷'];

async function open(page: Page, query = '') {
  await page.goto(`/animations/${ID}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('cutting speed of tool materials', () => {
  test('draws the curve and eight labels, no annotations; the labels drag', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const fig = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        traces: gd.data.map((t: any) => ({ name: t.name, mode: t.mode, n: t.x.length, x: t.x[0], y: t.y[0], text: t.text })),
        annotations: gd.layout.annotations ?? [],
      };
    });
    expect(fig.traces[0]).toMatchObject({ name: 'lg[切削速度]', mode: 'lines', n: 25, x: 1750, y: 1 });
    expect(fig.traces.slice(1).map((t) => [t.text, t.mode, t.x, t.y])).toEqual([
      ['碳素工具钢', 'text', 1800, 1.45], ['高速钢', 'text', 1908, 1.28], ['钨钴铬硬质合金', 'text', 1880.49, 1.84],
      ['烧结碳化钨', 'text', 1913.11, 2.4], ['金属陶瓷', 'text', 1933.29, 2.96], ['立方氮化硼', 'text', 1957.12, 3.53],
      ['多晶金刚石', 'text', 1990, 3.78], ['陶瓷', 'text', 1971.92, 3.1],
    ]);
    expect(fig.annotations).toEqual([]);
    expect(await itemKeys(page)).toEqual(LABELS.map((t) => `t:${t}#0`));
    expect(errors).toEqual([]);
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
