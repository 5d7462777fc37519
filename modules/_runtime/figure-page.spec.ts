import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { figureDoc, pageErrors, serve } from './figure-pages';

const TEMPLATE = '/animations/_template/figure-template.html';

const enabled = (f: Page | Frame) => f.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);

// A frame whose permissions policy denies full screen: requestFullscreen is refused inside it.
const refusingFrame = (src: string) => `<!DOCTYPE html><html><body style="margin:0">
<iframe name="module" src="${src}" allow="fullscreen 'none'" style="display:block;width:900px;height:700px;border:0"></iframe></body></html>`;

async function openInRefusingFrame(page: Page, src: string, docs: Record<string, string> = {}): Promise<Frame> {
  await serve(page, docs, { '/fx-frame.html': refusingFrame(src) });
  await page.goto('/fx-frame.html');
  const frame = page.frame('module')!;
  await enabled(frame);
  return frame;
}

const chartBox = (f: Page | Frame) => f.evaluate(() => {
  const chart = document.getElementById('chart')!.getBoundingClientRect();
  const svg = document.querySelector('#chart .main-svg')!.getBoundingClientRect();
  return { chartH: Math.round(chart.height), svgW: Math.round(svg.width), svgH: Math.round(svg.height), innerW: innerWidth, innerH: innerHeight };
});

test.describe('template document', () => {
  test('draws the sample series with the house axes, the mode bar and the full-screen button', async ({ page }) => {
    const errors = pageErrors(page);
    await page.goto(TEMPLATE);
    await enabled(page);
    const chart = await page.evaluate(() => {
      const gd = document.getElementById('chart') as any;
      const { xaxis, yaxis, margin, paper_bgcolor, showlegend } = gd._fullLayout;
      return {
        trace: { name: gd.data[0].name, x: gd.data[0].x, y: gd.data[0].y, color: gd.data[0].line.color, width: gd.data[0].line.width },
        titles: [xaxis.title.text, yaxis.title.text],
        margin: [margin.l, margin.r, margin.t, margin.b],
        paper_bgcolor,
        showlegend,
        modebarButtons: [...document.querySelectorAll('.modebar-btn')].map((b) => b.getAttribute('data-title')),
      };
    });
    expect(chart).toMatchObject({
      trace: { name: '示例系列', x: [1, 2, 3, 4], y: [2, 5, 3, 6], color: '#FF6B35', width: 3 },
      titles: ['X 轴', 'Y 轴'],
      margin: [64, 28, 24, 96],
      paper_bgcolor: '#FFFFFF',
      showlegend: false,
    });
    // Nothing in the mode bar leads off the machine.
    expect(chart.modebarButtons).not.toContain('Share chart...');
    expect(chart.modebarButtons.some((t) => /Produced with Plotly/.test(t ?? ''))).toBe(false);
    await expect(page.locator('#bFs')).toHaveText('全屏');
    expect(errors).toEqual([]);
  });

  test('export mode shows no mode bar and no buttons, and the chart fills the window less 140 px', async ({ page }) => {
    await page.goto(`${TEMPLATE}?export`);
    await enabled(page);
    await expect(page.locator('html')).toHaveClass('export');
    await expect(page.locator('.modebar')).toHaveCount(0);
    await expect(page.locator('.btnrow')).toBeHidden();
    const box = await chartBox(page);
    expect(box.chartH).toBe(box.innerH - 140);
    expect(box.svgH).toBe(box.innerH - 140);
  });
});

test.describe('full-screen toggle', () => {
  test('in a frame that refuses full screen, toggles the fixed overlay by button and by Escape', async ({ page }) => {
    const frame = await openInRefusingFrame(page, TEMPLATE);
    const button = frame.locator('#bFs');
    await button.click();
    await expect(frame.locator('#mainrow')).toHaveClass('fixed');
    await expect(button).toHaveText('退出全屏');
    await expect.poll(() => chartBox(frame)).toMatchObject({ svgH: 700 - 90, svgW: 900 - 32 });

    await frame.locator('body').press('Escape');
    await expect(frame.locator('#mainrow')).not.toHaveClass('fixed');
    await expect(button).toHaveText('全屏');

    await button.click();
    await expect(frame.locator('#mainrow')).toHaveClass('fixed');
    await button.click();
    await expect(frame.locator('#mainrow')).not.toHaveClass('fixed');
    await expect(button).toHaveText('全屏');
  });

  test('resizing the window in the fixed overlay resizes the chart and keeps the label', async ({ page }) => {
    const frame = await openInRefusingFrame(page, TEMPLATE);
    await frame.locator('#bFs').click();
    await expect(frame.locator('#mainrow')).toHaveClass('fixed');
    await page.evaluate(() => Object.assign(document.querySelector('iframe')!.style, { width: '700px', height: '600px' }));
    await expect.poll(() => chartBox(frame)).toMatchObject({ svgW: 700 - 32, svgH: 600 - 90 });
    await expect(frame.locator('#bFs')).toHaveText('退出全屏');
  });

  test('real full screen where allowed: label follows, chart takes the screen less 90 px', async ({ page }) => {
    await page.goto(TEMPLATE);
    await enabled(page);
    await page.locator('#bFs').click();
    await expect(page.locator('#bFs')).toHaveText('退出全屏');
    expect(await page.evaluate(() => document.fullscreenElement?.id)).toBe('mainrow');
    await expect.poll(async () => { const b = await chartBox(page); return b.svgH - b.innerH; }).toBe(-90);
    await page.locator('#bFs').click();
    await expect(page.locator('#bFs')).toHaveText('全屏');
    expect(await page.evaluate(() => document.fullscreenElement)).toBeNull();
  });

  test('a fixed-pixel figure zooms its stage in the overlay and drops the zoom on leaving', async ({ page }) => {
    // A stage of fixed width, as fixed-pixel figures have: its layout size does not follow the zoom.
    const css = '#stage { width: 320px; }\n#chart, #mainrow.fixed #chart { width: 300px; height: 200px; min-height: 0; }';
    const chart = `function buildFigure() {
      return {
        data: [{ type: 'scatter', mode: 'text', x: [5], y: [5], text: '甲' }],
        layout: { width: 300, height: 200, xaxis: figAxis({ title: 'x', range: [0, 10], tickvals: [0, 10] }), yaxis: figAxis({ title: 'y', range: [0, 10], tickvals: [0, 10] }) }
      };
    }`;
    const doc = figureDoc('fx-fitted', chart, { fitStage: { padX: 24, reserveY: 24 } }, css);
    const frame = await openInRefusingFrame(page, '/animations/fx-fitted/index.html', { 'fx-fitted': doc });
    const stage = frame.locator('#stage');
    await frame.locator('#bFs').click();
    // The stage (chart plus button row) fills the 900 × 700 frame within its margins.
    const { width, height } = await stage.evaluate((el) => ({ width: el.offsetWidth, height: el.offsetHeight }));
    const scale = Math.min((900 - 48) / width, (700 - 24 - 24) / height, 5);
    await expect(stage).toHaveAttribute('data-lffs', scale.toFixed(4));
    await frame.evaluate(() => dispatchEvent(new Event('resize')));
    await expect(stage).toHaveAttribute('data-lffs', scale.toFixed(4));
    await frame.locator('body').press('Escape');
    await expect(stage).not.toHaveAttribute('data-lffs');
    expect(await stage.evaluate((el) => el.style.zoom)).toBe('');
  });
});
