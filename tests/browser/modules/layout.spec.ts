// Nothing hidden or cut when a module is shown to a class: at the viewer's size, a small
// projector's and full screen, in both colour schemes, every block lies inside the window, the
// page does not scroll, and the blocks named below do not cover each other.
import type { Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { SIZES, layoutFaults, type Layout } from '../layout';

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

type Case = { id: string; layout: Layout; ready?: string };

const CASES: Case[] = [
  { id: 'xj-enterprise-map', layout: MAP },
  { id: 'materials-origin-map', layout: MAP },
  { id: 'mse-origin-map', layout: MAP },
];

// Full screen of the element the module takes full screen, or its fixed fallback where refused.
async function enterFullScreen(page: Page) {
  await page.click('#bFs');
  await expect(page.locator('#bFs')).toHaveText('退出全屏');
  // The layout follows the full-screen change event and the resize after it.
  await page.waitForTimeout(300);
}

for (const scheme of ['light', 'dark'] as const) {
  for (const c of CASES) {
    for (const [size, viewport] of Object.entries(SIZES)) {
      test(`${c.id} at ${viewport.width}×${viewport.height} (${size}, ${scheme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: scheme });
        await page.setViewportSize(viewport);
        await page.goto(`/animations/${c.id}/index.html`);
        if (c.ready) await page.waitForFunction(c.ready);
        await page.evaluate(() => document.fonts.ready);
        if (size === 'full') await enterFullScreen(page);
        expect(await layoutFaults(page, c.layout)).toEqual([]);
      });
    }
  }
}
