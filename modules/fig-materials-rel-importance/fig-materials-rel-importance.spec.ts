import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, expectNear, item, itemKeys, labelCentre, pageErrors } from '../_runtime/figure-pages';
import { contrast } from '../../tests/browser/layout';

const ID = 'fig-materials-rel-importance';
const DOC = `/animations/${ID}/index.html`;

const TICKS = ['10000公元前', '5000', '公元0', '1000', '1500', '1800', '1900', '1940', '1960', '1980', '1990', '2000', '2010', '2020'];
const LABELS = [
  '金', '铜', '青铜', '铁', '铸铁', '钢', '合金钢', '轻合金', '耐热合金', '钛合金', '铬合金', '玻璃态金属', '铝锂合金', '双相钢',
  '微合金钢', '新型耐热合金', '木材', '皮革', '纤维', '皮胶', '橡胶', '胶木', '尼龙', '有机玻璃', '导电聚合物', '高温聚合物',
  '高模量聚合物', '稻草', '砖', '纸', '环氧树脂', '芳纶增强塑料', '碳纤维增强塑料', '金属基复合', '陶瓷基复合', '韧性工程陶瓷',
  '先进功能陶瓷', '石头', '火石', '陶器', '玻璃', '水泥', '耐火材料', '熔融石膏', '金属陶瓷', '耐高温陶瓷',
];
const FAMILIES = ['高分子', '复合材料', '陶瓷', '金属'];

async function open(page: Page, query = '') {
  await page.goto(DOC + query);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

test.describe('relative importance of engineering materials', () => {
  test('each date tick text stands under its time index', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const ticks = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const { xaxis } = gd._fullLayout;
      const left = gd.getBoundingClientRect().left + xaxis._offset;
      return Array.from(gd.querySelectorAll('.xtick text')).map((t: any) => {
        const r = t.getBoundingClientRect();
        return { text: t.textContent, index: xaxis.p2l(r.left + r.width / 2 - left) };
      });
    });
    expect(ticks.map((t) => t.text)).toEqual(TICKS);
    for (const [i, t] of ticks.entries()) expect(t.index, t.text).toBeCloseTo(i, 1);
    expect(errors).toEqual([]);
  });

  test('every label reads at 4.5 : 1 on a halo of the page background painted under its glyphs, also on a band', async ({ page }) => {
    await open(page);
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#chart .textpoint text')).map((t) => {
      const cs = getComputedStyle(t);
      return { text: t.textContent!, fill: cs.fill, halo: cs.stroke, width: parseFloat(cs.strokeWidth), order: cs.paintOrder };
    }));
    const bg = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(labels.map((l) => l.text)).toEqual(LABELS);
    for (const l of labels) {
      expect(l, l.text).toMatchObject({ halo: bg, order: 'stroke' });
      expect(l.width, l.text).toBeGreaterThanOrEqual(2);
      expect(contrast(l.fill, l.halo), l.text).toBeGreaterThanOrEqual(4.5);
    }
  });

  test('the 46 labels and the 4 family boxes drag, the three bands do not', async ({ page }) => {
    await open(page);
    expect(await itemKeys(page)).toEqual([...LABELS.map((t) => `t:${t}#0`), ...FAMILIES.map((t) => `a:${t}#0`)]);
    for (const key of ['t:环氧树脂#0', 'a:金属#0']) {
      const before = await labelCentre(page, key);
      await drag(page, before, -40, 30);
      expectNear(await labelCentre(page, key), { x: before.x - 40, y: before.y + 30 });
    }
    const box = await item(page, 'a:金属#0');
    expect(box.x).toBeLessThan(box.ox);
  });

  test('labels take their family’s text colour (shaded in its hue where it would read under 4.5 : 1), with the exceptions drawn as given', async ({ page }) => {
    await open(page);
    const fills = await page.evaluate(() => Object.fromEntries(
      Array.from(document.querySelectorAll('#chart .scatterlayer .trace .textpoint text')).map((t) => [t.textContent, getComputedStyle(t).fill]),
    ));
    expect({ 金: fills['金'], 木材: fills['木材'], 纸: fills['纸'], 环氧树脂: fills['环氧树脂'], 稻草: fills['稻草'], 石头: fills['石头'] }).toEqual({
      金: 'rgb(7, 128, 157)',
      木材: 'rgb(178, 98, 5)',
      纸: 'rgb(43, 38, 32)',
      环氧树脂: 'rgb(178, 98, 5)',
      稻草: 'rgb(4, 120, 87)',
      石头: 'rgb(219, 39, 119)',
    });
  });

  test('hovering a band names its family', async ({ page }) => {
    await open(page);
    const p = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const box = gd.getBoundingClientRect();
      const { xaxis, yaxis } = gd._fullLayout;
      return { x: box.left + xaxis._offset + xaxis.l2p(7), y: box.top + yaxis._offset + yaxis.l2p(44) };
    });
    await page.mouse.move(p.x, p.y);
    await expect(page.locator('.hoverlayer .hovertext')).toHaveText('金属族：相对重要性（示意）');
  });

  test('export mode hides the buttons and the mode bar', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
  });

});

