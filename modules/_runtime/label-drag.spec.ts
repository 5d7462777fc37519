import { test, expect } from '../../tests/browser/fixtures';
import {
  SAMPLE, SAMPLE_HTML, STORE, drag, expectNear, figureDoc, item, itemKeys, labelCentre, labelsChart,
  openFigure, pageErrors, screenOf, serve, stored,
} from './figure-pages';

test.describe('label collection and keys', () => {
  test('collects text traces, then free and arrow annotations, keyed by kind, text and repeat', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    // The explicitly referenced annotation (固定注记) and the paper footnote are not draggable.
    expect(await itemKeys(page)).toEqual(['t:钢#0', 't:高速钢#0', 't:钢#1', 'a:可拖注记#0', 'aa:箭头标注#0', 'aa:#0']);
  });

  test('moving only the second of two equal labels restores only the second', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await drag(page, await labelCentre(page, 't:钢#1'), -80, 60);
    const moved = await item(page, 't:钢#1');
    expect(moved.x).toBeLessThan(moved.ox);
    expect(Object.keys((await stored(page)).items)).toEqual(['t:钢#1']);

    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    const data = await page.evaluate(() => (document.getElementById('chart') as any).data.map((t: any) => [t.x[0], t.y[0]]));
    expect(data[1]).toEqual([1915, 4]);
    expect(data[3]).toEqual([moved.x, moved.y]);
  });

  test('each point of a text trace with several is a label of its own: moved, restored and reset alone', async ({ page }) => {
    const chart = `function buildFigure() {
      return {
        data: [
          { type: 'scatter', mode: 'text', x: [2, 5, 8], y: [2, 5, 8], text: ['铜', '锡', '铜'], textfont: { size: [14, 20, 14] }, hoverinfo: 'skip' },
          { type: 'scatter', mode: 'text', x: [5], y: [2], text: '铅', textfont: { size: 14 }, hoverinfo: 'skip' }
        ],
        layout: { margin: { l: 60, r: 30, t: 20, b: 60 }, xaxis: figAxis({ title: 'x', range: [0, 10] }), yaxis: figAxis({ title: 'y', range: [0, 10] }) }
      };
    }`;
    const points = () => page.evaluate(() => (document.getElementById('chart') as any).data.map((t: any) => [t.x, t.y]));
    await serve(page, { 'fx-points': figureDoc('fx-points', chart) });
    await openFigure(page, 'fx-points');
    expect(await itemKeys(page)).toEqual(['t:铜#0', 't:锡#0', 't:铜#1', 't:铅#0']);
    expect(await item(page, 't:铜#1')).toMatchObject({ idx: 0, pt: 2 });

    const before = await labelCentre(page, 't:锡#0');
    await drag(page, before, 60, 40);
    expectNear(await labelCentre(page, 't:锡#0'), { x: before.x + 60, y: before.y + 40 });
    const moved = await item(page, 't:锡#0');
    expect(await points()).toEqual([[[2, moved.x, 8], [2, moved.y, 8]], [[5], [2]]]);
    expect(Object.keys((await stored(page, 'fx-points')).items)).toEqual(['t:锡#0']);

    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    expect(await points()).toEqual([[[2, moved.x, 8], [2, moved.y, 8]], [[5], [2]]]);

    await page.getByRole('button', { name: '重置布局' }).click();
    expect(await points()).toEqual([[[2, 5, 8], [2, 5, 8]], [[5], [2]]]);
  });

  test('keeps positions when traces are reordered and drops one whose text changed', async ({ page }) => {
    const docs = { 'fx-order': figureDoc('fx-order', labelsChart([['铜', 2, 2], ['锡', 8, 8]])) };
    await serve(page, docs);
    await openFigure(page, 'fx-order');
    await drag(page, await labelCentre(page, 't:铜#0'), 40, 0);
    await drag(page, await labelCentre(page, 't:锡#0'), 0, 40);
    const copper = await item(page, 't:铜#0');
    const tin = await item(page, 't:锡#0');

    docs['fx-order'] = figureDoc('fx-order', labelsChart([['锡', 8, 8], ['铜', 2, 2]]));
    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    expect(await item(page, 't:铜#0')).toMatchObject({ idx: 1, x: copper.x, y: copper.y });
    expect(await item(page, 't:锡#0')).toMatchObject({ idx: 0, x: tin.x, y: tin.y });

    docs['fx-order'] = figureDoc('fx-order', labelsChart([['锡', 8, 8], ['青铜', 2, 2]]));
    await page.reload();
    await page.waitForFunction(() => (document.getElementById('chart') as any)._lfLabelsItems);
    expect(await item(page, 't:青铜#0')).toMatchObject({ x: 2, y: 2 });
  });

  test('moves legacy index keys to text keys, drops those without a match, keeps other members', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await page.goto('/animations/_template/figure-template.html');
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({
      items: {
        't:3': { text: '高速钢', x: 1955, y: 3 },
        'a:1': { x: 1, y: 1 },
        'aa:7': { text: '不存在', ax: 1, ay: 1 },
        't:钢#1': { text: '钢', x: 1980, y: 6 },
      },
      note: 'kept',
    })), STORE);
    await openFigure(page);
    expect(await stored(page)).toEqual({
      items: { 't:钢#1': { text: '钢', x: 1980, y: 6 }, 't:高速钢#0': { text: '高速钢', x: 1955, y: 3 } },
      note: 'kept',
    });
    expect(await item(page, 't:高速钢#0')).toMatchObject({ x: 1955, y: 3, ox: 1950, oy: 2 });
  });
});

test.describe('dragging', () => {
  test('text, free annotation and arrow labels follow the pointer; arrow heads stay', async ({ page }) => {
    const errors = pageErrors(page);
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    for (const key of ['t:高速钢#0', 'a:可拖注记#0', 'aa:箭头标注#0', 'aa:#0']) {
      const before = await labelCentre(page, key);
      await drag(page, before, 37, -23);
      expectNear(await labelCentre(page, key), { x: before.x + 37, y: before.y - 23 });
    }
    const arrow = await page.evaluate(() => (document.getElementById('chart') as any).layout.annotations[2]);
    expect(arrow).toMatchObject({ x: 1960, y: 5.4, ax: -60 + 37, ay: -40 - 23 });
    expect(errors).toEqual([]);
  });

  test('a drag off the labels zooms to the box; a drag on a label moves only the label', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const ranges = () => page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return [gd._fullLayout.xaxis.range.slice(), gd._fullLayout.yaxis.range.slice()];
    });
    const start = await ranges();
    await drag(page, await labelCentre(page, 't:高速钢#0'), 40, -30);
    expect(await ranges()).toEqual(start);
    // An empty corner of the plot, away from every label and the curve.
    const from = await screenOf(page, 1895, 9.5);
    await drag(page, from, 120, 80);
    const [x, y] = await ranges();
    expect(x[0]).toBeGreaterThan(start[0][0]);
    expect(x[1]).toBeLessThan(start[0][1]);
    expect(y[1]).toBeLessThan(start[1][1]);
    const moved = await item(page, 't:高速钢#0');
    expect(moved.x).not.toBe(moved.ox);
  });

  test('on a reversed x axis, dragging to the right decreases x', async ({ page }) => {
    const chart = labelsChart([['逆', 3, 0]], `{ xaxis: figAxis({ title: 'x', range: [6.42, -0.42], tickvals: [0, 3, 6] }), yaxis: figAxis({ title: 'y', range: [-1.55, 1.55], tickvals: [0] }) }`);
    await serve(page, { 'fx-reversed': figureDoc('fx-reversed', chart) });
    await openFigure(page, 'fx-reversed');
    const before = await labelCentre(page, 't:逆#0');
    await drag(page, before, 80, 0);
    const plotWidth = await page.evaluate(() => (document.getElementById('chart') as any)._fullLayout.xaxis._length);
    expect((await item(page, 't:逆#0')).x).toBeCloseTo(3 - (80 * 6.84) / plotWidth, 6);
    expectNear(await labelCentre(page, 't:逆#0'), { x: before.x + 80, y: before.y });
  });

  test('under a stage zoom of 2 a label follows the pointer exactly', async ({ page }) => {
    await page.setViewportSize({ width: 2400, height: 1900 });
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await page.evaluate(() => {
      (document.getElementById('stage') as HTMLElement).style.zoom = '2';
      return (window as any).Plotly.Plots.resize('chart');
    });
    for (const key of ['t:钢#0', 'aa:箭头标注#0']) {
      const before = await labelCentre(page, key);
      await drag(page, before, 60, 40);
      expectNear(await labelCentre(page, key), { x: before.x + 60, y: before.y + 40 });
    }
  });

  test('an annotation with explicit xref/yref and no arrow stays put; the same without refs moves', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await drag(page, await labelCentre(page, 'a:可拖注记#0'), 50, 50);
    expect((await item(page, 'a:可拖注记#0')).x).toBeGreaterThan(1930);
    // Last, since a drag that grabs no label zooms the chart to its box.
    const fixedBox = await page.evaluate(() => {
      const r = document.querySelector('g.annotation[data-index="1"] text')!.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await drag(page, fixedBox, 50, 50);
    expect(await page.evaluate(() => (document.getElementById('chart') as any).layout.annotations[1])).toMatchObject({ x: 1990, y: 2 });
  });

  test('a two-line annotation anchored at its bottom is grabbed on its top line too', async ({ page }) => {
    const layout = `{ annotations: [{ x: 5, y: 3, text: '先进复合材料<br>21 世纪', showarrow: false, yanchor: 'bottom', font: { size: 14 } }] }`;
    await serve(page, { 'fx-tall': figureDoc('fx-tall', labelsChart([], layout)) });
    await openFigure(page, 'fx-tall');
    const top = await page.evaluate(() => {
      const r = document.querySelector('g.annotation[data-index="0"] text')!.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + 4 };
    });
    await drag(page, top, 0, -40);
    const [key] = await itemKeys(page);
    expect((await item(page, key)).y).toBeGreaterThan(3.5);
  });

  test('dragging a label back onto its code position removes its record', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const start = await labelCentre(page, 't:钢#0');
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 50, start.y + 30, { steps: 3 });
    await page.mouse.move(start.x, start.y, { steps: 3 });
    await page.mouse.up();
    expect((await stored(page)).items).toEqual({});
  });
});

test.describe('dragging by touch', () => {
  test.use({ hasTouch: true, viewport: { width: 1000, height: 600 } });

  test('a finger on a label drags it instead of the browser taking the gesture over', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const start = await labelCentre(page, 't:钢#0');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [start] });
    for (let i = 1; i <= 10; i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: start.x + 3 * i, y: start.y - 8 * i }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await expect.poll(() => stored(page)).not.toBeNull();
    expectNear(await labelCentre(page, 't:钢#0'), { x: start.x + 30, y: start.y - 80 });
  });
});

test.describe('controls', () => {
  test('are appended to the button row in order', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const row = await page.locator('.btnrow > *').evaluateAll((els) => els.map((e) => `${e.tagName}.${e.className}:${e.textContent}`));
    expect(row).toEqual([
      'BUTTON.kbtn:全屏', 'SPAN.hint:悬停读数 · 框选缩放 · 双击复原', 'BUTTON.kbtn:保存位置', 'BUTTON.kbtn:重置布局',
      'BUTTON.kbtn:导出PNG', 'SPAN.hint:文字标注可直接拖拽，位置自动保存',
    ]);
  });

  test('reset removes the whole stored entry and puts every label back', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await page.goto('/animations/_template/figure-template.html');
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({ items: { 't:旧标签#0': { text: '旧标签', x: 1, y: 1 } } })), STORE);
    await openFigure(page);
    await drag(page, await labelCentre(page, 't:钢#0'), 30, 30);
    await drag(page, await labelCentre(page, 'aa:箭头标注#0'), 30, 30);
    await page.getByRole('button', { name: '重置布局' }).click();
    await expect(page.getByRole('button', { name: '✓ 已还原' })).toBeVisible();
    expect(await stored(page)).toBeNull();
    expect(await item(page, 't:钢#0')).toMatchObject({ x: 1915, y: 4 });
    const layout = await page.evaluate(() => (document.getElementById('chart') as any).layout.annotations[2]);
    expect(layout).toMatchObject({ ax: -60, ay: -40 });
    await expect(page.getByRole('button', { name: '重置布局' })).toBeVisible();
  });

  test('save writes the arrangement and confirms', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await drag(page, await labelCentre(page, 't:钢#0'), 30, 0);
    await page.evaluate((k) => localStorage.removeItem(k), STORE);
    await page.getByRole('button', { name: '保存位置' }).click();
    await expect(page.getByRole('button', { name: '✓ 已保存' })).toBeVisible();
    expect(Object.keys((await stored(page)).items)).toEqual(['t:钢#0']);
    await expect(page.getByRole('button', { name: '保存位置' })).toBeVisible();
  });

  test('export mode only restores stored positions: no controls, no dragging, no mode bar', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await page.goto('/animations/_template/figure-template.html');
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({ items: { 't:钢#0': { text: '钢', x: 1930, y: 7 } } })), STORE);
    await openFigure(page, SAMPLE, '?export=1');
    expect(await item(page, 't:钢#0')).toMatchObject({ x: 1930, y: 7 });
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
    expect(await page.locator('.btnrow > *').count()).toBe(2);
    // Plotly's own box zoom still answers the mouse here; the label itself must not move.
    await drag(page, await labelCentre(page, 't:钢#0'), 40, 40);
    expect(await item(page, 't:钢#0')).toMatchObject({ x: 1930, y: 7 });
    expect(await stored(page)).toEqual({ items: { 't:钢#0': { text: '钢', x: 1930, y: 7 } } });
  });
});

test.describe('bad stored data and failing storage', () => {
  const cases: Array<[string, string]> = [
    ['not JSON', '{"items": {'],
    ['an array', '[1, 2]'],
    ['items of the wrong type', '{"items": 5}'],
    ['records of the wrong types', '{"items": {"t:钢#0": {"text": "钢", "x": "1920", "y": null}, "t:高速钢#0": "x", "aa:箭头标注#0": {"text": 3}}}'],
    ['unknown keys', '{"items": {"zz": {"text": "钢", "x": 1, "y": 1}, "t:钢#9": {"text": "钢", "x": 1, "y": 1}}, "v": 2}'],
  ];
  for (const [name, raw] of cases) {
    test(`${name}: the chart draws with code positions and dragging still saves`, async ({ page }) => {
      const errors = pageErrors(page);
      await serve(page, { [SAMPLE]: SAMPLE_HTML });
      await page.goto('/animations/_template/figure-template.html');
      await page.evaluate(([k, v]) => localStorage.setItem(k, v), [STORE, raw]);
      await openFigure(page);
      expect(await itemKeys(page)).toHaveLength(6);
      expect(await item(page, 't:钢#0')).toMatchObject({ x: 1915, y: 4 });
      expect(await item(page, 'aa:箭头标注#0')).toMatchObject({ ax: -60, ay: -40 });
      await drag(page, await labelCentre(page, 't:钢#0'), 30, 0);
      const after = await stored(page);
      expect(after.items['t:钢#0'].text).toBe('钢');
      if (name === 'unknown keys') expect(after).toMatchObject({ v: 2, items: { zz: { x: 1 }, 't:钢#9': { x: 1 } } });
      expect(errors).toEqual([]);
    });
  }

  test('with localStorage throwing, dragging and reset work for the visit', async ({ page }) => {
    const errors = pageErrors(page);
    await page.addInitScript(() => {
      for (const name of ['getItem', 'setItem', 'removeItem'] as const) {
        Storage.prototype[name] = () => { throw new DOMException('storage denied', 'SecurityError'); };
      }
    });
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const before = await labelCentre(page, 't:钢#0');
    await drag(page, before, 45, 15);
    expectNear(await labelCentre(page, 't:钢#0'), { x: before.x + 45, y: before.y + 15 });
    await page.getByRole('button', { name: '重置布局' }).click();
    expectNear(await labelCentre(page, 't:钢#0'), before);
    expect(errors).toEqual([]);
  });

  test('an exception inside enable leaves the chart drawn', async ({ page }) => {
    const errors = pageErrors(page);
    // Plotly.relayout throws once the chart is drawn (enable restores a stored position with it).
    await page.addInitScript((key) => {
      localStorage.setItem(key, JSON.stringify({ items: { 'a:可拖注记#0': { text: '可拖注记', x: 1940, y: 7 } } }));
      let plotly: any;
      Object.defineProperty(window, 'Plotly', {
        configurable: true,
        get: () => plotly,
        set: (v) => {
          plotly = v;
          v.relayout = () => { throw new Error('relayout broken'); };
        },
      });
    }, STORE);
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await expect(page.locator('#chart .scatterlayer .trace')).toHaveCount(4);
    await expect(page.locator('.btnrow > *')).toHaveCount(2);
    expect(errors).toEqual([]);
  });
});
