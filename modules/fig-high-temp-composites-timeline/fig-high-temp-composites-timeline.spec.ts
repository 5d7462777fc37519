import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { drag, item, itemKeys, labelCentre, pageErrors, serve } from '../_runtime/figure-pages';

const ID = 'fig-high-temp-composites-timeline';
const DOC = `/animations/${ID}/index.html`;
const ARROWS = ['aa:#0', 'aa:#1', 'aa:#2', 'aa:#3', 'aa:#4', 'aa:#5', 'aa:#6'];

const enabled = (f: Page | Frame) => f.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);

async function open(page: Page, query = '') {
  await page.goto(DOC + query);
  await enabled(page);
}

/** The chart's layout size, its drawn SVG, its size on screen and the stage zoom. */
const sizes = (f: Page | Frame) => f.evaluate(() => {
  const chart = document.getElementById('chart')!;
  const svg = chart.querySelector('.main-svg')!;
  const stage = document.getElementById('stage')!;
  return {
    chart: [chart.offsetWidth, chart.offsetHeight],
    svg: [Number(svg.getAttribute('width')), Number(svg.getAttribute('height'))],
    screenWidth: Math.round(chart.getBoundingClientRect().width),
    zoom: stage.style.zoom,
  };
});

/** The scale lf-fullscreen gives the stage in this viewport (margins 24 at the sides and 24 + 24 in height). */
const expectedScale = (f: Page | Frame) => f.evaluate(() => {
  const stage = document.getElementById('stage')!;
  return Math.min((innerWidth - 48) / stage.offsetWidth, (innerHeight - 48) / stage.offsetHeight, 5);
});

/** Screen position of a data point, through whatever zoom the stage carries. */
const screenOf = (f: Page | Frame, x: number, y: number) => f.evaluate(([x, y]) => {
  const gd = document.getElementById('chart') as any;
  const box = gd.getBoundingClientRect();
  const sc = box.width / gd.offsetWidth;
  const { xaxis, yaxis } = gd._fullLayout;
  return { x: box.left + (xaxis._offset + xaxis.l2p(x)) * sc, y: box.top + (yaxis._offset + yaxis.l2p(y)) * sc };
}, [x, y]);

/** Hovers the data point; returns the reading shown and the box's gap to the pointer and its vertical offset. */
async function hoverAt(page: Page, x: number, y: number) {
  const p = await screenOf(page, x, y);
  await page.mouse.move(p.x, p.y);
  const tip = page.locator('.blobtip');
  if (!(await tip.isVisible())) return null;
  const box = (await tip.boundingBox())!;
  const gap = box.x > p.x ? box.x - p.x : p.x - (box.x + box.width);
  return { text: await tip.textContent(), gap, dy: box.y + box.height / 2 - p.y };
}

/** Parses "name\nYEAR年 · T℃". */
function reading(text: string | null) {
  const m = /^(.+)\n(\d{4}\.\d)年 · (\d+)℃$/.exec(text ?? '');
  return m && { name: m[1], year: Number(m[2]), temp: Number(m[3]) };
}

test.describe('high-temperature composites timeline', () => {
  test('draws the five blobs, then the axis decorations, the seven labels and the seven arrows', async ({ page }) => {
    const errors = pageErrors(page);
    await open(page);
    const drawn = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        blobs: Array.from(gd.querySelectorAll('.scatterlayer .trace path.js-fill')).map((p: any) => p.style.fill),
        names: gd.data.map((t: any) => t.name),
        annotations: Array.from(gd.querySelectorAll('g.annotation')).map((g: any) => g.querySelector('text.annotation-text')?.textContent ?? ''),
        yTickLabels: gd.querySelectorAll('.ytick text').length,
        scripts: Array.from(document.scripts).map((s) => s.getAttribute('src')).filter(Boolean),
      };
    });
    expect(drawn.names).toEqual(['C/C', 'CMC', '低温MMC / 高温MMC', '金属/超耐热合金', '纤维增韧聚合物（高温）']);
    expect(drawn.blobs).toEqual(['rgb(43, 38, 32)', 'rgb(0, 0, 255)', 'rgb(168, 85, 247)', 'rgb(219, 39, 119)', 'rgb(16, 185, 129)']);
    expect(drawn.annotations).toEqual(['1727', '1227', '727', '227', '使用温度/℃', '2020',
      'C/C', 'CMC', '高温MMC', '纤维增韧聚合物（高温）', '金属/超耐热合金', '低温MMC', '纤维增韧聚合物', '', '', '', '', '', '', '']);
    expect(drawn.yTickLabels).toBe(0);
    expect(drawn.scripts).toEqual(['../_theme/lf-theme.js', '../_vendor/plotly-cartesian.min.js', '../_vendor/plotly-locale-zh-cn.js', '../_theme/lf-label-drag.js', '../_theme/lf-fullscreen.js']);
    expect(errors).toEqual([]);
  });

  test('the labels outside the plot stay on the chart, the left ones in the 228 px margin', async ({ page }) => {
    await open(page);
    const boxes = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const c = gd.getBoundingClientRect();
      return Array.from(gd.querySelectorAll('g.annotation text.annotation-text')).slice(6, 13).map((t: any) => {
        const r = t.getBoundingClientRect();
        return [r.left - c.left, r.right - c.left, r.top - c.top, r.bottom - c.top];
      });
    });
    for (const [l, r, t, b] of boxes) {
      expect(l).toBeGreaterThanOrEqual(0);
      expect(r).toBeLessThanOrEqual(760);
      expect(t).toBeGreaterThanOrEqual(0);
      expect(b).toBeLessThanOrEqual(629);
    }
    expect(boxes.slice(4).every(([, r]) => r < 228)).toBe(true);
    expect(boxes.slice(0, 4).every(([l]) => l > 760 - 189)).toBe(true);
  });

  test('keeps 760 × 629 without zoom in a window it fits, and in export mode', async ({ page }) => {
    await page.setViewportSize({ width: 1400, height: 918 });
    await open(page);
    expect(await sizes(page)).toEqual({ chart: [760, 629], svg: [760, 629], screenWidth: 760, zoom: '' });
    await page.setViewportSize({ width: 1600, height: 1018 });
    await page.evaluate(() => new Promise(requestAnimationFrame));
    expect(await sizes(page)).toEqual({ chart: [760, 629], svg: [760, 629], screenWidth: 760, zoom: '' });
    await open(page, '?export=1');
    expect(await sizes(page)).toMatchObject({ chart: [760, 629], svg: [760, 629], zoom: '' });
  });

  // The viewer's stage in a 1024 × 768 window, and smaller: the page shows the whole chart, shrunk.
  for (const [w, h] of [[1000, 620], [800, 600], [520, 400]]) {
    test(`shrinks to fit a ${w} × ${h} window without scrolling, and grows back`, async ({ page }) => {
      await page.setViewportSize({ width: w, height: h });
      await open(page);
      const fits = () => page.evaluate(() => {
        const root = document.scrollingElement!;
        return root.scrollHeight <= innerHeight && root.scrollWidth <= innerWidth;
      });
      await expect.poll(fits).toBe(true);
      const shrunk = await sizes(page);
      expect(shrunk).toMatchObject({ chart: [760, 629], svg: [760, 629] });
      expect(Number(shrunk.zoom)).toBeLessThan(1);
      await page.setViewportSize({ width: 1400, height: 918 });
      await expect.poll(() => sizes(page)).toEqual({ chart: [760, 629], svg: [760, 629], screenWidth: 760, zoom: '' });
    });
  }

  test('full screen zooms the whole stage to fit and leaving drops the zoom; the chart keeps its pixels', async ({ page }) => {
    await open(page);
    await page.locator('#bFs').click();
    await expect(page.locator('#bFs')).toHaveText('退出全屏');
    const stage = page.locator('#stage');
    const scale = await expectedScale(page);
    expect(scale).toBeGreaterThan(1);
    await expect(stage).toHaveAttribute('data-lffs', scale.toFixed(4));
    const zoomed = await sizes(page);
    expect(zoomed.chart).toEqual([760, 629]);
    expect(zoomed.svg).toEqual([760, 629]);
    expect(Math.abs(zoomed.screenWidth - 760 * scale)).toBeLessThanOrEqual(1);
    // Centred both ways by the flex row.
    const centre = await stage.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return [r.left + r.width / 2 - innerWidth / 2, r.top + r.height / 2 - innerHeight / 2];
    });
    expect(Math.abs(centre[0])).toBeLessThanOrEqual(2);
    expect(Math.abs(centre[1])).toBeLessThanOrEqual(2);

    await page.locator('#bFs').click();
    await expect(page.locator('#bFs')).toHaveText('全屏');
    await expect(stage).not.toHaveAttribute('data-lffs');
    expect(await sizes(page)).toEqual({ chart: [760, 629], svg: [760, 629], screenWidth: 760, zoom: '' });
  });

  test('where full screen is refused, the overlay zooms the stage, follows resizes and Escape ends it', async ({ page }) => {
    await serve(page, {}, { '/frame.html': `<iframe name="module" src="${DOC}" allow="fullscreen 'none'" style="display:block;width:1100px;height:800px;border:0"></iframe>` });
    await page.goto('/frame.html');
    const frame = page.frame('module')!;
    await enabled(frame);
    const stage = frame.locator('#stage');
    await frame.locator('#bFs').click();
    await expect(frame.locator('#mainrow')).toHaveClass('fixed');
    await expect(stage).toHaveAttribute('data-lffs', (await expectedScale(frame)).toFixed(4));
    await page.evaluate(() => Object.assign(document.querySelector('iframe')!.style, { width: '700px', height: '900px' }));
    // Now bound by the width: the stage shrinks below its own size.
    await expect(stage).toHaveAttribute('data-lffs', ((700 - 48) / 760).toFixed(4));
    expect((await sizes(frame)).chart).toEqual([760, 629]);
    // Back in a frame the page fits: leaving the overlay leaves no zoom.
    await page.evaluate(() => Object.assign(document.querySelector('iframe')!.style, { width: '1100px', height: '800px' }));
    await frame.locator('body').press('Escape');
    await expect(frame.locator('#mainrow')).not.toHaveClass('fixed');
    await expect(stage).not.toHaveAttribute('data-lffs');
    await expect(frame.locator('#bFs')).toHaveText('全屏');
  });

  test('hovering a blob reads its name, year and temperature under the pointer, also when zoomed', async ({ page }) => {
    await open(page);
    const cases: Array<[number, number, string]> = [
      [2000, 1450, 'C/C'],
      [2005, 1280, 'CMC'],
      [1992.6, 700, '低温MMC / 高温MMC'],
      [1975, 750, '金属/超耐热合金'],
      [1985, 185, '纤维增韧聚合物（高温）'],
    ];
    for (const zoomed of [false, true]) {
      let scale = 1;
      if (zoomed) {
        await page.locator('#bFs').click();
        await expect(page.locator('#stage')).toHaveAttribute('data-lffs', /\d/);
        scale = Number(await page.locator('#stage').evaluate((el) => el.style.zoom));
      }
      for (const [x, y, name] of cases) {
        const shown = await hoverAt(page, x, y);
        const r = reading(shown?.text ?? null);
        expect(r, `${name} at ${x}, ${y}${zoomed ? ' zoomed' : ''}`).not.toBeNull();
        expect(r!.name).toBe(name);
        expect(Math.abs(r!.year - x)).toBeLessThanOrEqual(0.15);
        expect(Math.abs(r!.temp - y)).toBeLessThanOrEqual(4);
        // The box sits right beside the pointer (14 layout px away), not elsewhere on the zoomed stage.
        expect(Math.abs(shown!.gap - 14 * scale)).toBeLessThanOrEqual(1.5);
        expect(Math.abs(shown!.dy)).toBeLessThanOrEqual(1.5);
      }
    }
    // Between the blobs there is nothing to read.
    expect(await hoverAt(page, 1970, 1400)).toBeNull();
  });

  // The mode bar's box zoom, dragged from (1970, 1500) to (2000, 500): the axes end up on that box
  // whatever zoom the stage carries.
  for (const [what, size, full] of [
    ['in a window it fits', { width: 1400, height: 918 }, false],
    ['shrunk into a small window', { width: 800, height: 600 }, false],
    ['in full screen', { width: 1400, height: 918 }, true],
  ] as const) {
    test(`a box zoom ${what} lands on the dragged box`, async ({ page }) => {
      await page.setViewportSize(size);
      await open(page);
      if (full) {
        await page.locator('#bFs').click();
        await expect(page.locator('#stage')).toHaveAttribute('data-lffs', /\d/);
      }
      const from = await screenOf(page, 1970, 1500);
      await page.mouse.move(from.x, from.y);
      await page.locator('.modebar-btn[data-attr="dragmode"][data-val="zoom"]').click();
      const a = await screenOf(page, 1970, 1500);
      const b = await screenOf(page, 2000, 500);
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      await page.mouse.move(b.x, b.y, { steps: 10 });
      await page.mouse.up();
      const ranges = () => page.evaluate(() => {
        const { xaxis, yaxis } = (document.getElementById('chart') as any)._fullLayout;
        return [...xaxis.range, ...yaxis.range].map((v: number) => Math.round(v));
      });
      // To the year and the degree, give or take the pointer's rounding to whole pixels.
      await expect.poll(async () => (await ranges()).map((v, i) => Math.abs(v - [1970, 2000, 500, 1500][i]) <= [1, 1, 8, 8][i])).toEqual([true, true, true, true]);
    });
  }

  test('only the seven orange arrows drag, exactly through the full-screen zoom, heads fixed', async ({ page }) => {
    await open(page);
    await page.evaluate(() => localStorage.clear());
    expect(await itemKeys(page)).toEqual(ARROWS);
    await page.locator('#bFs').click();
    await expect(page.locator('#stage')).toHaveAttribute('data-lffs', /\d/);
    const scale = Number(await page.locator('#stage').evaluate((el) => el.style.zoom));
    const key = ARROWS[2];
    const before = await item(page, key);
    await drag(page, await labelCentre(page, key), 60, 30);
    await expect.poll(async () => (await item(page, key)).ax).not.toBe(before.ax);
    const after = await item(page, key);
    expect(after.ax - before.ax).toBeCloseTo(60 / scale, 1);
    expect(after.ay - before.ay).toBeCloseTo(30 / scale, 1);
    const head = await page.evaluate(() => { const a = (document.getElementById('chart') as any).layout.annotations[15]; return [a.x, a.y]; });
    expect(head).toEqual([1991.9, 738.2]);
  });

  test('an arrangement stored by an older version moves only the arrows it still matches', async ({ page }) => {
    const errors = pageErrors(page);
    const old = {
      items: {
        'aa:#1': { text: '', ax: 120, ay: -40 },
        'aa:#7': { text: '', ax: 5, ay: 5 },
        'aa:C/C#0': { text: 'C/C', ax: 5, ay: 5 },
        'a:CMC#0': { text: 'CMC', x: 1990, y: 1000 },
        'aa:4': { text: '', ax: 1, ay: 1 },
      },
    };
    await page.addInitScript((v) => localStorage.setItem('lf-labels:fig-high-temp-composites-timeline', v), JSON.stringify(old));
    await open(page);
    const state = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      return {
        arrows: gd.layout.annotations.slice(13).map((a: any) => [a.ax, a.ay]),
        labels: gd.layout.annotations.slice(6, 13).map((a: any) => [a.x, a.y]),
      };
    });
    expect(state.arrows).toEqual([[178, -83], [120, -40], [202, -92], [192, -98], [-97, -36], [-174, -54], [-157, -18]]);
    expect(state.labels[1]).toEqual([1.2536, 0.8653]);
    expect(errors).toEqual([]);
  });

  test('export mode hides the buttons and the mode bar', async ({ page }) => {
    await open(page, '?export=1');
    await expect(page.locator('.btnrow')).toBeHidden();
    await expect(page.locator('.modebar')).toHaveCount(0);
  });

  test('is drawn at its own 760 × 629 and scaled into the 2500 × 1795 export, the arrows still meeting their labels', async ({ page }) => {
    await serve(page, {}, { '/viewer.html': `<iframe name="module" src="${DOC}" style="width:1000px;height:760px;border:0"></iframe>` });
    await page.goto('/viewer.html');
    const frame = page.frame('module')!;
    await enabled(frame);
    // Chart-local positions of each arrow's tail and of the C/C label, as drawn on the page
    // (through the zoom that fits the stage into the frame).
    const marks = await frame.evaluate(() => {
      const gd = document.getElementById('chart')!;
      const c = gd.getBoundingClientRect();
      const sc = c.width / gd.offsetWidth;
      const centre = (el: Element) => { const r = el.getBoundingClientRect(); return [(r.left + r.width / 2 - c.left) / sc, (r.top + r.height / 2 - c.top) / sc]; };
      const groups = Array.from(gd.querySelectorAll('g.annotation'));
      return { tails: groups.slice(13).map((g) => centre(g.querySelector('rect.bg')!)), label: centre(groups[6].querySelector('text')!) };
    });
    const reply = await page.evaluate(() => new Promise<any>((resolve) => {
      addEventListener('message', (e) => {
        if (e.data?.type !== 'lf-export-png-result') return;
        const { png, ...rest } = e.data;
        resolve({ ...rest, url: URL.createObjectURL(new Blob([png], { type: 'image/png' })) });
      });
      window.frames[0].postMessage({ type: 'lf-export-png' }, location.origin);
    }));
    expect(reply).toMatchObject({ module: ID, ok: true });
    const png = await page.evaluate(async ({ url, marks }) => {
      const bmp = await createImageBitmap(await (await fetch(url)).blob());
      const ctx = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d')!;
      ctx.drawImage(bmp, 0, 0);
      // Colours found within 6 px of a chart-local point, placed as the export places the chart:
      // scaled to fit the 960 × 628 area at (20, 70), centred.
      const fit = Math.min(960 / 760, 628 / 629);
      const left = 20 + (960 - 760 * fit) / 2;
      const top = 70 + (628 - 629 * fit) / 2;
      const near = ([x, y]: number[], test: (p: Uint8ClampedArray, i: number) => boolean) => {
        const d = ctx.getImageData(Math.round((left + x * fit) * 2.5) - 6, Math.round((top + y * fit) * 2.5) - 6, 13, 13).data;
        for (let i = 0; i < d.length; i += 4) if (test(d, i)) return true;
        return false;
      };
      const orange = (p: Uint8ClampedArray, i: number) => p[i] > 220 && p[i + 1] > 70 && p[i + 1] < 130 && p[i + 2] < 50;
      const ink = (p: Uint8ClampedArray, i: number) => p[i] < 80 && p[i + 1] < 80 && p[i + 2] < 80;
      return { size: [bmp.width, bmp.height], tails: marks.tails.map((t) => near(t, orange)), label: near(marks.label, ink) };
    }, { url: reply.url, marks });
    expect(png.size).toEqual([2500, 1795]);
    expect(png.tails).toEqual(ARROWS.map(() => true));
    expect(png.label).toBe(true);
  });
});
