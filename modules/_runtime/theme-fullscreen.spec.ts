import { test, expect } from '../../tests/browser/fixtures';
import { serve } from './figure-pages';

// A bare page with a 760 × 690 stage and nothing but the script under test.
const stagePage = (script: string) => `<!DOCTYPE html><html><head><style>body{margin:0}</style></head><body>
<div id="stage" style="width:760px;height:690px"></div>
<script src="/animations/_theme/${script}"></script></body></html>`;

test.describe('theme tokens', () => {
  test('publish LF_THEME and one :root rule of the ten properties, and no other global', async ({ page }) => {
    await serve(page, {}, { '/fx-blank.html': '<!DOCTYPE html><html><head></head><body></body></html>' });
    await page.goto('/fx-blank.html');
    const result = await page.evaluate(async () => {
      const before = new Set(Object.getOwnPropertyNames(window));
      const script = document.createElement('script');
      script.src = '/animations/_theme/lf-theme.js';
      await new Promise((done) => { script.onload = done; document.body.appendChild(script); });
      const theme = (window as any).LF_THEME;
      return {
        added: Object.getOwnPropertyNames(window).filter((n) => !before.has(n)),
        rule: document.head.lastElementChild!.outerHTML,
        series7: theme.series[7],
        lengths: [theme.series.length, theme.seriesText.length, theme.seriesDeep.length],
        accentSoft: getComputedStyle(document.documentElement).getPropertyValue('--lf-accent-soft'),
      };
    });
    expect(result.added).toEqual(['LF_THEME']);
    expect(result.rule).toBe('<style>:root{--lf-bg:#FFFFFF;--lf-panel:#FFFFFF;--lf-grid:#EBE7DF;--lf-axis:#9A938A;'
      + '--lf-text:#2B2620;--lf-dim:#6B6459;--lf-accent:#FF6B35;--lf-accent-soft:rgba(255,107,53,.12);'
      + '--lf-warn:#E11D48;--lf-ok:#10B981}</style>');
    expect(result.series7).toBe('#A855F7');
    expect(result.lengths).toEqual([8, 8, 8]);
    expect(result.accentSoft.replace(/\s/g, '')).toBe('rgba(255,107,53,.12)');
  });

  test('the figure page resolves its background through the variables to white', async ({ page }) => {
    await page.goto('/animations/_template/figure-template.html');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(255, 255, 255)');
    expect(await page.evaluate(() => getComputedStyle(document.body).color)).toBe('rgb(43, 38, 32)');
  });
});

test.describe('fitStage', () => {
  // [what, viewport, options, expected scale, expected data-lffs]
  const cases: Array<[string, [number, number], object | undefined, number, string]> = [
    ['fits the tighter (vertical) bound', [1920, 1080], { padX: 24, reserveY: 24 }, 1032 / 690, '1.4957'],
    ['is capped at maxScale 5 on a huge screen', [7680, 4320], { padX: 24, reserveY: 24 }, 5, '5.0000'],
    ['uses padX 24, reserveY 0 by default', [1920, 1080], undefined, 1056 / 690, '1.5304'],
    ['honours explicit zeros', [1920, 1080], { padX: 0, reserveY: 0, maxScale: null }, 1080 / 690, '1.5652'],
    ['shrinks a stage larger than the viewport', [800, 600], { padX: 24, reserveY: 24 }, 552 / 690, '0.8000'],
    ['falls back to 1 when the viewport is narrower than the margins', [40, 1080], { padX: 24 }, 1, '1.0000'],
  ];
  for (const [what, [width, height], opt, scale, mark] of cases) {
    test(`${what} (${width} × ${height})`, async ({ page }) => {
      await page.setViewportSize({ width, height });
      await serve(page, {}, { '/fx-stage.html': stagePage('lf-fullscreen.js') });
      await page.goto('/fx-stage.html');
      const got = await page.evaluate((opt) => {
        const el = document.getElementById('stage')!;
        const first = (window as any).LFFullscreen.fitStage(el, true, opt);
        const again = (window as any).LFFullscreen.fitStage(el, true, opt);
        return { first, again, zoom: el.style.zoom, mark: el.getAttribute('data-lffs') };
      }, opt);
      expect(got.first).toBeCloseTo(scale, 12);
      expect(got.again).toBe(got.first);
      // The inline style reads back with the browser's own rounding.
      expect(Number(got.zoom)).toBeCloseTo(scale, 4);
      expect(got.mark).toBe(mark);
    });
  }

  test('switching off clears the marks; a hidden or missing stage changes nothing and gives 1', async ({ page }) => {
    await page.setViewportSize({ width: 1920, height: 1080 });
    await serve(page, {}, { '/fx-stage.html': stagePage('lf-fullscreen.js') });
    await page.goto('/fx-stage.html');
    const got = await page.evaluate(() => {
      const fit = (window as any).LFFullscreen.fitStage;
      const el = document.getElementById('stage')!;
      const neverScaled = fit(el, false);
      const neverScaledMark = el.hasAttribute('data-lffs');
      fit(el, true, { padX: 24, reserveY: 24 });
      const shown = [el.style.zoom, el.getAttribute('data-lffs')];
      el.style.display = 'none';
      const hidden = fit(el, true, { padX: 24, reserveY: 24 });
      const hiddenKept = [el.style.zoom, el.getAttribute('data-lffs')].join() === shown.join();
      el.style.display = '';
      const off = fit(el, false);
      return { neverScaled, neverScaledMark, hidden, hiddenKept, off, offMarks: [el.style.zoom, el.getAttribute('data-lffs')], none: fit(null, true) };
    });
    expect(got).toEqual({
      neverScaled: 1,
      neverScaledMark: false,
      hidden: 1,
      hiddenKept: true,
      off: 1,
      offMarks: ['', null],
      none: 1,
    });
  });
});
