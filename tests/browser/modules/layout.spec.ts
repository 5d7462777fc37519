// Nothing hidden or cut when a module is shown to a class: at the viewer's size, a small
// projector's and full screen, in both colour schemes, every block lies inside the window, the
// page does not scroll, and the blocks named below do not cover each other.
import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from '../fixtures';
import { SIZES, contrast, layoutFaults, smallTexts, textOnBackground, type Layout } from '../layout';
import { MODULES, openInViewer, type Module } from './modules-in-viewer';

const MAP_BLOCKS = {
  head: '.pagehead h1, .pagehead p',
  cards: '.card',
  map: '#geo',
  legend: '#legend',
  buttons: '.btnrow .kbtn, .btnrow .hint',
  foot: '#foot',
};
const MAP: Layout = {
  groups: MAP_BLOCKS,
  apart: [
    ['map', 'head'], ['map', 'cards'], ['map', 'legend'], ['map', 'buttons'], ['map', 'foot'],
    ['legend', 'buttons'], ['legend', 'foot'], ['legend', 'cards'], ['buttons', 'foot'], ['cards', 'head'], ['cards', 'cards'],
  ],
};

// Charts: head, plot, controls apart; every label and annotation inside the window; the mode bar
// only on hover.
const CHART: Layout = {
  groups: {
    head: '.pagehead h1, .pagehead p',
    plot: '#chart .main-svg:first-of-type',
    texts: '#chart .annotation-text, #chart .textpoint text, #chart .xtick text, #chart .ytick text',
    buttons: '.btnrow .kbtn, .btnrow .hint',
  },
  apart: [['plot', 'head'], ['plot', 'buttons'], ['buttons', 'buttons'], ['head', 'head']],
  hidden: ['.modebar-group'],
};
const CHART_READY = "document.getElementById('chart')._lfLabels === true";

// Diagrams and 3D: head, drawing, controls and credit apart.
const drawing = (sel: string): Layout => ({
  groups: { head: '.pagehead h1, .pagehead p', drawing: sel, buttons: '.btnrow .kbtn, .btnrow .hint', credit: '.credit' },
  apart: [['drawing', 'head'], ['drawing', 'buttons'], ['drawing', 'credit'], ['buttons', 'buttons'], ['buttons', 'credit']],
});
const DIAGRAM = (sel: string): Layout => {
  const l = drawing(sel);
  delete l.groups.credit;
  l.apart = l.apart.filter(([a, b]) => a !== 'credit' && b !== 'credit');
  return l;
};

type Size = keyof typeof SIZES;
type Case = { id: string; layout: Layout; ready?: string; sizes?: Size[] };

// Every registered module with the layout of its kind (a diagram's drawing is its own picture).
// A fixed-pixel chart is drawn at its size in every window (only full screen zooms it), so the
// small projector's window scrolls: it is measured at the viewer's size and full screen.
const LAYOUT_OF: Record<string, (m: Module) => Layout> = {
  map: () => MAP,
  figure: () => CHART,
  '3d': (m) => drawing(m.graphic),
  diagram: (m) => DIAGRAM(m.graphic),
};
const CASES: Case[] = MODULES.map((m) => ({
  id: m.id,
  layout: LAYOUT_OF[m.kind](m),
  ...(m.kind === 'figure' && { ready: CHART_READY }),
  ...(m.fixedStage && { sizes: ['viewer', 'full'] as Size[] }),
}));

// Full screen of the element the module takes full screen, or its fixed fallback where refused.
async function enterFullScreen(page: Page) {
  await page.click('#bFs');
  await page.waitForFunction(() => document.fullscreenElement || document.querySelector('.fixed'));
  // The layout follows the full-screen change event and the resize after it.
  await page.waitForTimeout(300);
}

for (const scheme of ['light', 'dark'] as const) {
  for (const c of CASES) {
    for (const [size, viewport] of Object.entries(SIZES)) {
      if (c.sizes && !c.sizes.includes(size as Size)) continue;
      test(`${c.id} at ${viewport.width}×${viewport.height} (${size}, ${scheme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: scheme });
        await page.setViewportSize(viewport);
        await page.goto(`/animations/${c.id}/index.html`);
        if (c.ready) await page.waitForFunction(c.ready);
        await page.evaluate(() => document.fonts.ready);
        if (size === 'full') await enterFullScreen(page);
        // The pointer away from the chart: hover-only controls fade out (a 0.3 s transition).
        await page.mouse.move(0, 0);
        await page.waitForTimeout(500);
        expect(await layoutFaults(page, c.layout)).toEqual([]);
      });
    }
  }
}

// Every text a class sees reads from the back of the room: at least 12 px on the screen in the
// viewer's window and a small projector's, in both colour schemes (fixed-pixel stages and scaled
// drawings measured at their drawn size).
for (const scheme of ['light', 'dark'] as const) {
  for (const c of CASES) {
    for (const size of ['small', 'viewer'] as const) {
      const viewport = SIZES[size];
      test(`${c.id}: no text under 12 px at ${viewport.width}×${viewport.height} (${size}, ${scheme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: scheme });
        await page.setViewportSize(viewport);
        await page.goto(`/animations/${c.id}/index.html`);
        if (c.ready) await page.waitForFunction(c.ready);
        await page.evaluate(() => document.fonts.ready);
        await page.mouse.move(0, 0);
        await page.waitForTimeout(500);
        expect(await smallTexts(page)).toEqual([]);
      });
    }
  }
}

// In the catalogue's viewer of a 1024 × 768 window the module's frame is smaller than the window
// sizes above (about 848 × 520–610, under the viewer's title, toolbar and description): each
// module fits it without scrolling, and its texts still read.
for (const theme of ['light', 'dark'] as const) {
  for (const { id, drawn } of MODULES) {
    test(`${id} fits the viewer's frame at 1024×768 with no text under 12 px (${theme})`, async ({ page }) => {
      await page.setViewportSize({ width: 1024, height: 768 });
      const frame = await openInViewer(page, id, drawn, theme);
      await page.mouse.move(0, 767);
      await page.waitForTimeout(500);
      // A fixed-pixel chart (the timeline's is 629 px high) shrinks into the frame.
      const view = await frame.evaluate(() => ({ h: innerHeight, sh: document.documentElement.scrollHeight }));
      expect(view.sh, 'page height in the frame').toBeLessThanOrEqual(view.h);
      expect(await smallTexts(frame)).toEqual([]);
    });
  }
}

// What a hover or a click opens reads as well: the enterprise map's tooltip and site panel.
test('xj-enterprise-map: tooltip and site panel texts are at least 12 px', async ({ page }) => {
  await page.setViewportSize(SIZES.small);
  await page.goto('/animations/xj-enterprise-map/index.html');
  const dot = (await page.locator('.ent').first().boundingBox())!;
  await page.mouse.move(dot.x + dot.width / 2, dot.y + dot.height / 2);
  await expect(page.locator('#tip')).toBeVisible();
  expect(await smallTexts(page)).toEqual([]);
  await page.mouse.click(dot.x + dot.width / 2, dot.y + dot.height / 2);
  await expect(page.locator('#panel .pt')).toBeVisible();
  expect(await smallTexts(page)).toEqual([]);
});

// Hint, status and credit lines: small texts that must still read from the back of a room. A
// diagram has its hint; a 3D document its credit and, from its viewer.json, either the hint or a
// status line (larger than the other small texts).
function linesOf(m: Module): { id: string; lines: string[]; status?: string } {
  if (m.kind === 'diagram') return { id: m.id, lines: ['.btnrow .hint'] };
  const { status } = JSON.parse(readFileSync(join(m.dir, 'viewer.json'), 'utf8'));
  return status.id ? { id: m.id, lines: ['.credit'], status: `#${status.id}` } : { id: m.id, lines: ['.btnrow .hint', '.credit'] };
}
const LINES = MODULES.filter((m) => m.kind === 'diagram' || m.kind === '3d').map(linesOf);

for (const scheme of ['light', 'dark'] as const) {
  for (const c of LINES) {
    test(`${c.id}: hint, status and credit lines read at 4.5 : 1 (${scheme})`, async ({ page }) => {
      await page.emulateMedia({ colorScheme: scheme });
      await page.goto(`/animations/${c.id}/index.html`);
      for (const sel of [...c.lines, ...(c.status ? [c.status] : [])]) {
        const { fg, bg } = await textOnBackground(page, sel);
        expect(contrast(fg, bg), `${sel}: ${fg} on ${bg}`).toBeGreaterThanOrEqual(4.5);
      }
      if (c.status) {
        const size = (sel: string) => page.locator(sel).evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
        expect(await size(c.status)).toBeGreaterThan(await size('.hint:not(#status), .credit'));
      }
    });
  }
}
