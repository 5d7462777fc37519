// Opening each registered module in the catalogue's viewer, in a chosen theme and window size,
// and reading what a viewer sees inside its frame. The modules are the registry's (the module
// records the catalogue is built from), so a new module is tested as soon as its folder exists.
import type { Frame, Page } from '@playwright/test';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { readModules } from '../../../tools/modules/modules.mjs';
import { expect } from '../fixtures';

type Drawn = { drawn: string; graphic: string };

// What tells that a module has drawn, and the selector of its picture (the chart, map, canvas or
// drawing): one per generated kind; a hand-written diagram names its own.
const BY_KIND: Record<string, Drawn> = {
  figure: { drawn: `document.getElementById('chart')?._lfLabels === true`, graphic: '#chart .main-svg' },
  map: { drawn: `document.querySelectorAll('#geo path').length > 0`, graphic: '#geo' },
  '3d': { drawn: `document.querySelector('canvas#gl') !== null`, graphic: '#gl' },
};
const DIAGRAMS: Record<string, Drawn> = {
  'materials-tetrahedron': { drawn: `document.querySelectorAll('#gNodes > *').length >= 4`, graphic: '#tet' },
  'geologic-24-hour-clock': { drawn: `document.querySelectorAll('#clock path').length > 10`, graphic: '#clock' },
};

export type Module = Drawn & {
  id: string;
  kind: string;
  dir: string;
  /** A chart drawn at fixed pixels, whose whole stage zooms (figure.json's fitStage). */
  fixedStage: boolean;
};

/** Every registered module, in the catalogue's order, with how to tell it has drawn. */
export const MODULES: Module[] = readModules().map(({ id, dir, record }: { id: string; dir: string; record: { kind: string } }) => {
  const drawn = BY_KIND[record.kind] ?? DIAGRAMS[id];
  if (!drawn) throw new Error(`${id}: name what tells that this ${record.kind} module has drawn in tests/browser/modules/modules-in-viewer.ts`);
  const figure = join(dir, 'figure.json');
  const fixedStage = record.kind === 'figure' && existsSync(figure) && JSON.parse(readFileSync(figure, 'utf8')).fitStage !== undefined;
  return { id, kind: record.kind, dir, fixedStage, ...drawn };
});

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
