// The chart library speaks Chinese in every chart: its mode bar tooltips and its notices come
// from its own zh-CN texts, whatever the browser's language.
import { test, expect } from '../fixtures';
import { MODULES } from './modules-in-viewer';

const CHARTS = MODULES.filter((m) => m.kind === 'figure');
const LATIN_WORD = /[A-Za-z]{2,}/;

test.use({ locale: 'en-US' });

test('every chart’s mode bar tooltips are Chinese', async ({ page }) => {
  for (const { id, drawn } of CHARTS) {
    await page.goto(`/animations/${id}/index.html`);
    await expect.poll(() => page.evaluate(drawn), { timeout: 30_000 }).toBe(true);
    const titles = await page.locator('.modebar-btn').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('data-title') ?? ''));
    expect(titles.length, id).toBeGreaterThan(0);
    expect(titles.filter((t) => LATIN_WORD.test(t) || !/\p{Script=Han}/u.test(t)), id).toEqual([]);
  }
});

test('the notice after a box zoom is Chinese', async ({ page }) => {
  await page.goto('/animations/_template/figure-template.html');
  await expect.poll(() => page.evaluate(`document.getElementById('chart')?._lfLabels === true`)).toBe(true);
  const plot = (await page.locator('#chart .nsewdrag').first().boundingBox())!;
  await page.mouse.move(plot.x + plot.width * 0.3, plot.y + plot.height * 0.3);
  await page.mouse.down();
  await page.mouse.move(plot.x + plot.width * 0.5, plot.y + plot.height * 0.5, { steps: 8 });
  await page.mouse.up();
  await expect(page.locator('.notifier-note p')).toHaveText('双击返回缩小显示');
});
