// Every module reads in both catalogue themes: each visible text is measured against what lies
// under its centre (the shape or box it is drawn on, else the page, else the viewer's stage
// around the frame). In the dark theme no text may read worse than 3:1 where the light design
// reaches it, nor worse than in the light theme; the light design's own texts below 3:1 are
// listed in the test's annotations.
import type { Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { MODULES, openInViewer } from './modules-in-viewer';

/** Each visible text of the module in the viewer's frame with its contrast ratio. */
async function contrasts(page: Page, id: string, drawn: string, theme: 'light' | 'dark'): Promise<[string, number][]> {
  const frame = await openInViewer(page, id, drawn, theme);
  const stage = await page.evaluate(() => getComputedStyle(document.querySelector('iframe')!.parentElement!).backgroundColor);
  return frame.evaluate((stageColour) => {
    const rgba = (c: string) => {
      const m = /rgba?\(([^)]+)\)/.exec(c);
      if (!m) return null;
      const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
      return [r, g, b, a];
    };
    const lum = ([r, g, b]: number[]) => {
      const f = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const ratio = (a: number[], b: number[]) => {
      const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const SHAPES = new Set(['path', 'rect', 'circle', 'ellipse', 'polygon']);
    const backdrop = (el: Element, x: number, y: number) => {
      for (const under of document.elementsFromPoint(x, y)) {
        if (under === el || el.contains(under) || under.contains(el) && under instanceof SVGTextElement) continue;
        const s = getComputedStyle(under);
        if (SHAPES.has(under.tagName) && s.fill !== 'none') {
          const fill = rgba(s.fill);
          if (fill && fill[3] * Number(s.fillOpacity) * Number(s.opacity) >= 0.5) return fill;
        }
        const bg = rgba(s.backgroundColor);
        if (bg && bg[3] >= 0.5) return bg;
      }
      return rgba(stageColour)!;
    };
    const texts = [...document.querySelectorAll('body *')].filter((el) => {
      if (el instanceof SVGTSpanElement) return false;
      const own = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
      return own || (el instanceof SVGTextElement && el.textContent!.trim() !== '');
    });
    const found: [string, number][] = [];
    for (const el of texts) {
      const box = el.getBoundingClientRect();
      const s = getComputedStyle(el);
      if (box.width === 0 || box.height === 0 || s.visibility !== 'visible' || Number(s.opacity) === 0) continue;
      // Measured where the text's centre is: one scrolled out of view has no backdrop to read on.
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) continue;
      if (el.closest('[style*="display: none"], .modebar')) continue;
      const ink = rgba(el instanceof SVGElement ? s.fill : s.color);
      if (!ink || ink[3] === 0) continue;
      const under = backdrop(el, x, y);
      found.push([el.textContent!.trim().slice(0, 24), Math.round(ratio(ink, under) * 100) / 100]);
    }
    return found;
  }, stage);
}

for (const { id, drawn } of MODULES) {
  test(`${id} reads in the dark theme as in the light one`, async ({ page }) => {
    await page.setViewportSize({ width: 1024, height: 768 });
    const light = await contrasts(page, id, drawn, 'light');
    await page.screenshot({ path: test.info().outputPath(`${id}-light.png`) });
    const dark = await contrasts(page, id, drawn, 'dark');
    await page.screenshot({ path: test.info().outputPath(`${id}-dark.png`) });
    expect(dark.length).toBe(light.length);
    const worse = dark.filter(([text, r], i) => r < Math.min(3, light[i][1]) - 0.01).map(([text, r]) => `${text} ${r}`);
    expect(worse).toEqual([]);
    const faint = light.filter(([, r]) => r < 3).map(([text, r]) => `${text} ${r}`);
    if (faint.length) test.info().annotations.push({ type: 'below 3:1 in the light design', description: faint.join(' | ') });
  });
}
