// Opening each of the sixteen modules in the catalogue's viewer, in a chosen theme and window
// size, and reading what a viewer sees inside its frame.
import type { Frame, Page } from '@playwright/test';

const FIGURE = `document.getElementById('chart')?._lfLabels === true`;
const MAP = `document.querySelectorAll('#geo path').length > 0`;
const GL = `document.querySelector('canvas#gl') !== null`;

/** Every module with the condition (in its frame) that tells it has drawn. */
export const MODULES: { id: string; drawn: string }[] = [
  { id: 'materials-tetrahedron', drawn: `document.querySelectorAll('#gNodes > *').length >= 4` },
  { id: 'fig-strength-density-evolution', drawn: FIGURE },
  { id: 'fig-engine-temperature-evolution', drawn: FIGURE },
  { id: 'fig-cutting-tool-speed', drawn: FIGURE },
  { id: 'fig-blade-materials-history', drawn: FIGURE },
  { id: 'fig-specific-strength-vs-mach', drawn: FIGURE },
  { id: 'fig-specific-strength-vs-temperature', drawn: FIGURE },
  { id: 'fig-high-temp-composites-timeline', drawn: FIGURE },
  { id: 'geologic-24-hour-clock', drawn: `document.querySelectorAll('#clock path').length > 10` },
  { id: 'fig-material-start-time', drawn: FIGURE },
  { id: 'fig-materials-rel-importance', drawn: FIGURE },
  { id: 'materials-origin-map', drawn: MAP },
  { id: 'mse-origin-map', drawn: MAP },
  { id: 'xj-enterprise-map', drawn: MAP },
  { id: 'microscope-3d', drawn: GL },
  { id: 'microscope-turret', drawn: GL },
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
  await content.waitForFunction(drawn, null, { timeout: 30_000 });
  return content;
}
