import { readFileSync } from 'node:fs';
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { SAMPLE, SAMPLE_HTML, drag, figureDoc, item, labelCentre, openFigure, pageErrors, serve } from './figure-pages';

// A stand-in for the viewer: the module in one frame, an unrelated same-origin window in another,
// and every export result the module posts to its parent collected in `replies`, its PNG bytes
// (an ArrayBuffer) as their length and an object URL to read them by.
function viewerPage(src: string) {
  return `<!DOCTYPE html><html><body style="margin:0">
<iframe id="module" name="module" src="${src}" style="display:block;width:1000px;height:760px;border:0"></iframe>
<iframe id="foreign" name="foreign" style="width:10px;height:10px;border:0"></iframe>
<script>
window.replies = [];
addEventListener('message', (e) => {
  if (e.source !== document.getElementById('module').contentWindow || !e.data || e.data.type !== 'lf-export-png-result') return;
  const { png, ...rest } = e.data;
  const bytes = png instanceof ArrayBuffer ? png.byteLength : png;
  replies.push({ ...rest, bytes, url: png instanceof ArrayBuffer ? URL.createObjectURL(new Blob([png], { type: 'image/png' })) : null });
});
window.requestExport = () => document.getElementById('module').contentWindow.postMessage({ type: 'lf-export-png' }, location.origin);
</script></body></html>`;
}

async function openViewer(page: Page, src = `/animations/${SAMPLE}/index.html`, docs: Record<string, string> = { [SAMPLE]: SAMPLE_HTML }) {
  await serve(page, docs, { '/fx-viewer.html': viewerPage(src) });
  await page.goto('/fx-viewer.html');
  const frame = page.frame('module')!;
  await frame.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
  return frame;
}

/**
 * Holds every export at its first step (the off-screen redraw) until released, counting the
 * exports begun; a 'probe' message records that count once all earlier messages are handled.
 */
async function gateExports(frame: Frame) {
  await frame.evaluate(() => {
    const w = window as any;
    const newPlot = w.Plotly.newPlot;
    let release!: () => void;
    const gate = new Promise<void>((r) => { release = r; });
    w.exportsBegun = 0;
    w.probes = [];
    w.releaseExports = release;
    w.Plotly.newPlot = function (...args: unknown[]) {
      w.exportsBegun++;
      return gate.then(() => newPlot.apply(this, args));
    };
    addEventListener('message', (e) => { if (e.data === 'probe') w.probes.push(w.exportsBegun); });
  });
}

const replies = (page: Page) => page.evaluate(() => (window as any).replies.length);

/** Decodes the PNG at a URL in the page and measures what the tests look at. */
function inspectPng(page: Page, url: string, labelColour: [number, number, number], labelAt: [number, number][]) {
  return page.evaluate(async ({ url, labelColour, labelAt }) => {
    const bmp = await createImageBitmap(await (await fetch(url)).blob());
    const canvas = new OffscreenCanvas(bmp.width, bmp.height);
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(bmp, 0, 0);
    const px = ctx.getImageData(0, 0, bmp.width, bmp.height).data;
    const at = (x: number, y: number) => Array.from(px.slice((y * bmp.width + x) * 4, (y * bmp.width + x) * 4 + 4));
    // Counts pixels of a region that satisfy `test`, and the darkest luminance seen there.
    const region = (x0: number, y0: number, x1: number, y1: number, test: (p: number[]) => boolean) => {
      let hits = 0;
      let darkest = 255;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) {
        const p = at(x, y);
        if (test(p)) hits++;
        darkest = Math.min(darkest, (p[0] + p[1] + p[2]) / 3);
      }
      return { hits, darkest };
    };
    const white = (p: number[]) => p[0] === 255 && p[1] === 255 && p[2] === 255 && p[3] === 255;
    const inked = (p: number[]) => (p[0] + p[1] + p[2]) / 3 < 200;
    const near = (c: number[]) => (p: number[]) => Math.abs(p[0] - c[0]) + Math.abs(p[1] - c[1]) + Math.abs(p[2] - c[2]) < 60;
    const nonWhite = (p: number[]) => !white(p);
    return {
      width: bmp.width,
      height: bmp.height,
      corner: at(5, 5),
      aboveTitle: region(0, 0, 2500, 38, nonWhite).hits,
      title: region(50, 40, 1400, 100, inked),
      subtitle: region(50, 108, 1400, 152, inked),
      leftMargin: region(0, 0, 48, 1795, nonWhite).hits,
      bottomMargin: region(0, 1747, 2500, 1795, nonWhite).hits,
      xAxisLine: region(1290, 1490, 1310, 1520, near([154, 147, 138])).hits,
      label: labelAt.map(([x, y]) => region(x - 40, y - 30, x + 40, y + 30, near(labelColour)).hits),
    };
  }, { url, labelColour, labelAt });
}

// Position of a data point of the sample chart in the exported image: the chart is redrawn at
// 960 × 628 with margins 76/36/20/96 on x 1890–2010, y 0–10, scaled by 2.5 and placed at (50, 175).
const exportPoint = (x: number, y: number): [number, number] => [
  Math.round(50 + 2.5 * (76 + ((x - 1890) / 120) * 848)),
  Math.round(175 + 2.5 * (20 + ((10 - y) / 10) * 512)),
];

test.describe('export responder', () => {
  test('answers the parent with the bytes of a 2500 × 1795 PNG of the title, subtitle and the chart as dragged', async ({ page }) => {
    const errors = pageErrors(page);
    const frame = await openViewer(page);
    await drag(page, await labelCentre(frame, 't:钢#0'), 120, -150);
    const moved = await item(frame, 't:钢#0');

    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    const reply = await page.evaluate(() => (window as any).replies[0]);
    expect(reply).toMatchObject({ type: 'lf-export-png-result', module: SAMPLE, ok: true });
    expect(reply.bytes).toBeGreaterThan(10_000);
    expect(await page.evaluate(async (url) => Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer()).subarray(0, 8)), reply.url))
      .toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

    const png = await inspectPng(page, reply.url, [79, 70, 229], [exportPoint(moved.x, moved.y), exportPoint(1915, 4)]);
    expect([png.width, png.height]).toEqual([2500, 1795]);
    expect(png.corner).toEqual([255, 255, 255, 255]);
    expect(png.aboveTitle).toBe(0);
    expect(png.title.hits).toBeGreaterThan(1500);
    expect(png.title.darkest).toBeLessThan(60);
    // The subtitle is drawn at 0.78 opacity: inked, but never as dark as the title.
    expect(png.subtitle.hits).toBeGreaterThan(800);
    expect(png.subtitle.darkest).toBeGreaterThan(png.title.darkest + 15);
    expect([png.leftMargin, png.bottomMargin]).toEqual([0, 0]);
    expect(png.xAxisLine).toBeGreaterThan(0);
    // The dragged label is exported where it was dragged to, not at its code position.
    expect(png.label[0]).toBeGreaterThan(20);
    expect(png.label[1]).toBe(0);

    expect(await frame.evaluate(() => ({
      plots: document.querySelectorAll('.js-plotly-plot').length + document.querySelectorAll('body > div[style*="-99999px"]').length,
      exporting: (document.getElementById('chart') as any)._lfExporting,
    }))).toEqual({ plots: 1, exporting: false });
    expect(errors).toEqual([]);
  });

  test('exports a transparent paper on white, the title in the layout font colour', async ({ page }) => {
    const chart = `function buildFigure() {
      return {
        data: [{ type: 'scatter', mode: 'lines', x: [0, 1], y: [0, 1], line: { color: FIG_ACCENT, width: 3 } }],
        layout: { paper_bgcolor: 'rgba(0,0,0,0)', plot_bgcolor: 'rgba(0, 0, 0, 0)', font: { family: LF_THEME.font, size: 13, color: '#B00020' },
          xaxis: figAxis({ title: 'x', range: [0, 1], tickvals: [0, 1] }), yaxis: figAxis({ title: 'y', range: [0, 1], tickvals: [0, 1] }) }
      };
    }`;
    const frame = await openViewer(page, '/animations/fx-clear/index.html', { 'fx-clear': figureDoc('fx-clear', chart) });
    expect(await frame.evaluate(() => (document.getElementById('chart') as any)._lfLabelsItems)).toBeUndefined();
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    const reply = await page.evaluate(() => (window as any).replies[0]);
    expect(reply.ok).toBe(true);
    const png = await page.evaluate(async (url) => {
      const bmp = await createImageBitmap(await (await fetch(url)).blob());
      const ctx = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d')!;
      ctx.drawImage(bmp, 0, 0);
      const title = ctx.getImageData(50, 40, 1000, 60).data;
      let red = 0;
      for (let i = 0; i < title.length; i += 4) if (title[i] > 120 && title[i + 1] < 70 && title[i + 2] < 90) red++;
      // (700, 675): inside the plot area, well above the diagonal line.
      return { red, corner: Array.from(ctx.getImageData(5, 5, 1, 1).data), plot: Array.from(ctx.getImageData(700, 675, 1, 1).data) };
    }, reply.url);
    expect(png.corner).toEqual([255, 255, 255, 255]);
    expect(png.plot).toEqual([255, 255, 255, 255]);
    expect(png.red).toBeGreaterThan(500);
  });

  test('a chart laid out in fixed pixels is drawn at its own size, scaled into the same 2500 × 1795 image', async ({ page }) => {
    const chart = `function buildFigure() {
      return {
        data: [{ type: 'scatter', mode: 'lines', x: [0, 1], y: [0, 1] }],
        layout: { autosize: false, width: 500, height: 300, xaxis: figAxis({ title: 'x', range: [0, 1], tickvals: [0, 1] }), yaxis: figAxis({ title: 'y', range: [0, 1], tickvals: [0, 1] }) }
      };
    }`;
    await openViewer(page, '/animations/fx-fixed/index.html', { 'fx-fixed': figureDoc('fx-fixed', chart, { fitStage: {} }) });
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    const size = await page.evaluate(async () => {
      const bmp = await createImageBitmap(await (await fetch((window as any).replies[0].url)).blob());
      return [bmp.width, bmp.height];
    });
    expect(size).toEqual([2500, 1795]);
  });

  test('a figure without draggable labels still answers, and gets no controls', async ({ page }) => {
    const frame = await openViewer(page, '/animations/_template/figure-template.html', {});
    await expect(frame.locator('.btnrow > *')).toHaveCount(2);
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    expect(await page.evaluate(() => (window as any).replies[0])).toMatchObject({ module: 'figure-template', ok: true });
  });

  test('ignores requests from other windows and malformed messages, without a reply', async ({ page }) => {
    const frame = await openViewer(page);
    await gateExports(frame);
    const toModule = (from: string) => `(() => {
      const target = ${from};
      target.postMessage({ type: 'lf-export-png' }, '*');
      target.postMessage('probe', '*');
    })()`;
    await page.frame('foreign')!.evaluate(toModule("parent.document.getElementById('module').contentWindow"));
    await frame.evaluate(toModule('window'));
    await page.evaluate(() => {
      const target = (document.getElementById('module') as HTMLIFrameElement).contentWindow!;
      for (const m of ['lf-export-png', { type: 'lf-export-pngx' }, null, [{ type: 'lf-export-png' }]]) target.postMessage(m, '*');
      target.postMessage('probe', '*');
    });
    await expect.poll(() => frame.evaluate(() => (window as any).probes)).toEqual([0, 0, 0]);

    await frame.evaluate(() => (window as any).releaseExports());
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    expect(await frame.evaluate(() => (window as any).exportsBegun)).toBe(1);
  });

  test('a request during an export gets no reply; the next one after the reply is served', async ({ page }) => {
    const frame = await openViewer(page);
    await gateExports(frame);
    await page.evaluate(() => {
      (window as any).requestExport();
      (window as any).requestExport();
      (document.getElementById('module') as HTMLIFrameElement).contentWindow!.postMessage('probe', '*');
    });
    await expect.poll(() => frame.evaluate(() => (window as any).probes)).toEqual([1]);
    expect(await frame.evaluate(() => (document.getElementById('chart') as any)._lfExporting)).toBe(true);

    await frame.evaluate(() => (window as any).releaseExports());
    await expect.poll(() => replies(page)).toBe(1);
    expect(await frame.evaluate(() => (document.getElementById('chart') as any)._lfExporting)).toBe(false);
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(2);
    expect(await frame.evaluate(() => (window as any).exportsBegun)).toBe(2);
  });

  test('a rendering failure answers ok false with no data and removes the off-screen chart', async ({ page }) => {
    const frame = await openViewer(page);
    await frame.evaluate(() => { (window as any).Plotly.toImage = () => Promise.reject(new Error('render failed')); });
    await page.evaluate(() => (window as any).requestExport());
    await expect.poll(() => replies(page)).toBe(1);
    expect(await page.evaluate(() => (window as any).replies[0])).toEqual({ type: 'lf-export-png-result', module: SAMPLE, ok: false, bytes: null, url: null });
    expect(await frame.evaluate(() => document.querySelectorAll('.js-plotly-plot').length)).toBe(1);
    expect(await frame.evaluate(() => document.querySelectorAll('body > div[style*="-99999px"]').length)).toBe(0);
  });
});

test.describe('download button of a document opened by itself', () => {
  test('downloads "<title>.png" at export size, with feedback on the button', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    const button = page.locator('.btnrow button').nth(3);
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    expect(download.suggestedFilename()).toBe('运行时样例图（1900 → 2000）.png');
    const png = readFileSync((await download.path())!);
    expect(png.subarray(1, 4).toString()).toBe('PNG');
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([2500, 1795]);
    await expect(button).toHaveText('✓ 已下载');
    await expect(button).toHaveText('导出PNG');
    await expect(button).toBeEnabled();
  });

  test('shows the failure and enables the button again', async ({ page }) => {
    await serve(page, { [SAMPLE]: SAMPLE_HTML });
    await openFigure(page);
    await page.evaluate(() => { (window as any).Plotly.toImage = () => new Promise((_, fail) => setTimeout(() => fail(new Error('x')), 300)); });
    const button = page.locator('.btnrow button').nth(3);
    await button.click();
    await expect(button).toHaveText('导出中…');
    await expect(button).toBeDisabled();
    await expect(button).toHaveText('✗ 失败');
    await expect(button).toHaveText('导出PNG');
    await expect(button).toBeEnabled();
  });
});
