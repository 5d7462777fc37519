// Opening each of the sixteen modules in the catalogue's viewer, in a chosen theme and window
// size, and reading what a viewer sees inside its frame.
import type { Frame, Page } from '@playwright/test';
import { expect } from '../fixtures';

const FIGURE = { drawn: `document.getElementById('chart')?._lfLabels === true`, graphic: '#chart .main-svg' };
const MAP = { drawn: `document.querySelectorAll('#geo path').length > 0`, graphic: '#geo' };
const GL = { drawn: `document.querySelector('canvas#gl') !== null`, graphic: '#gl' };

/**
 * Every module with the condition (in its frame) that tells it has drawn, and the selector of
 * its picture (the chart, map, canvas or drawing).
 */
export const MODULES: { id: string; drawn: string; graphic: string }[] = [
  { id: 'materials-tetrahedron', drawn: `document.querySelectorAll('#gNodes > *').length >= 4`, graphic: '#tet' },
  { id: 'fig-strength-density-evolution', ...FIGURE },
  { id: 'fig-engine-temperature-evolution', ...FIGURE },
  { id: 'fig-cutting-tool-speed', ...FIGURE },
  { id: 'fig-blade-materials-history', ...FIGURE },
  { id: 'fig-specific-strength-vs-mach', ...FIGURE },
  { id: 'fig-specific-strength-vs-temperature', ...FIGURE },
  { id: 'fig-high-temp-composites-timeline', ...FIGURE },
  { id: 'geologic-24-hour-clock', drawn: `document.querySelectorAll('#clock path').length > 10`, graphic: '#clock' },
  { id: 'fig-material-start-time', ...FIGURE },
  { id: 'fig-materials-rel-importance', ...FIGURE },
  { id: 'materials-origin-map', ...MAP },
  { id: 'mse-origin-map', ...MAP },
  { id: 'xj-enterprise-map', ...MAP },
  { id: 'microscope-3d', ...GL },
  { id: 'microscope-turret', ...GL },
];

/** Opens the catalogue in `theme` and the module in the viewer; returns its drawn frame. */
export async function openInViewer(page: Page, id: string, drawn: string, theme: 'light' | 'dark'): Promise<Frame> {
  await page.addInitScript((t) => {
    localStorage.setItem('lumifa:theme', t);
    localStorage.setItem('lumifa:theme:chosen', '1');
    localStorage.setItem('lumifa:theme:version', '2');
  }, theme);
  await page.goto('/index.html');
  await page.locator(`[data-anim-id="${id}"]`).click();
  const frame = page.frameLocator('iframe');
  await frame.locator('body').waitFor();
  const handle = (await page.locator('iframe').elementHandle())!;
  const content = (await handle.contentFrame())!;
  // Polled from outside: the page's content policy forbids the evaluation a waitForFunction of a string needs.
  await expect.poll(() => content.evaluate(drawn), { timeout: 30_000 }).toBe(true);
  return content;
}
