// Every module presented as the class sees it: its full-screen layout filling the screen, every
// text at least 18 px on the screen at 1024 × 768, chart labels readable on their halo in both
// themes, no editing controls; and the strip below the stage, never over a module's controls.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { installFakeHost } from './fake-host';
import { MODULES } from '../modules/modules-in-viewer';

const LESSON = { name: '全部动画', modules: MODULES.map((m) => m.id) };
/** Buttons for whoever prepares a module, not for the class. */
const EDITING = ['全屏', '退出全屏', '保存位置', '重置布局', '导出PNG'];
const shownLocator = (page: Page) => page.locator('[data-testid="present-stage"] iframe[data-shown="true"]');

async function present(page: Page, theme: 'light' | 'dark', size: { width: number; height: number }) {
  await page.setViewportSize(size);
  await page.addInitScript((t) => {
    localStorage.setItem('lumifa:theme', t);
    localStorage.setItem('lumifa:theme:chosen', '1');
    localStorage.setItem('lumifa:theme:version', '2');
  }, theme);
  await installFakeHost(page, { lessons: [LESSON] });
  await page.goto('/index.html');
  await page.keyboard.press('Control+4');
  await page.locator(`[data-lesson="${LESSON.name}"]`).getByRole('button', { name: '开始授课' }).click();
}

/** The frame showing module `n` (from 0), once it has drawn. */
async function shownFrame(page: Page, n: number): Promise<Frame> {
  const { id, drawn } = MODULES[n];
  const el = page.locator(`[data-testid="present-stage"] iframe[data-shown="true"][data-anim-id="${id}"]`);
  await el.waitFor();
  const frame = (await (await el.elementHandle())!.contentFrame())!;
  // The frame gets the module's id with its new address, while it still shows the module before:
  // read only the module's own document, once the frame has navigated to it.
  await expect.poll(() => frame.url(), { timeout: 30_000 }).toContain(`/animations/${id}/`);
  await expect.poll(() => frame.evaluate(drawn), { timeout: 30_000 }).toBe(true);
  return frame;
}

/**
 * What the class would miss in the frame: texts under 18 px on the screen (a credit line, the
 * data's source, is left out), chart labels under 4.5 : 1 on their halo (or on the chart where
 * they have none), editing buttons shown.
 */
const faults = (frame: Frame) =>
  frame.evaluate((editing) => {
    const rgb = (c: string) => /rgba?\(([^)]+)\)/.exec(c)?.[1].split(/[ ,/]+/).filter(Boolean).map(Number) ?? null;
    const lum = ([r, g, b]: number[]) => {
      const f = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const ratio = (a: number[], b: number[]) => {
      const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const visible = (el: Element) => {
      const box = el.getBoundingClientRect();
      const s = getComputedStyle(el);
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      return box.width > 0 && box.height > 0 && s.visibility === 'visible' && Number(s.opacity) > 0 && x >= 0 && y >= 0 && x <= innerWidth && y <= innerHeight;
    };
    const found: string[] = [];
    for (const el of document.querySelectorAll('body *')) {
      if (el instanceof SVGTSpanElement || el.closest('button, .modebar, #foot, .credit')) continue;
      const own = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
      if ((!own && !(el instanceof SVGTextElement && el.textContent!.trim() !== '')) || !visible(el)) continue;
      const s = getComputedStyle(el);
      const m = el instanceof SVGGraphicsElement ? el.getScreenCTM() : null;
      const px = parseFloat(s.fontSize) * (m ? Math.hypot(m.a, m.b) : ((el as HTMLElement).currentCSSZoom ?? 1));
      const text = el.textContent!.trim().slice(0, 16);
      if (px < 17.95) found.push(`${text}: ${px.toFixed(1)} px`);
      if (el instanceof SVGTextElement && el.closest('#chart')) {
        const halo = s.stroke !== 'none' && parseFloat(s.strokeWidth) > 0 ? rgb(s.stroke) : rgb(getComputedStyle(document.body).backgroundColor);
        const ink = rgb(s.fill);
        const r = ink && halo ? ratio(ink, halo) : 0;
        if (r < 4.5) found.push(`${text}: ${r.toFixed(2)} : 1`);
      }
    }
    for (const b of document.querySelectorAll('button')) {
      if (editing.includes(b.textContent!.trim()) && visible(b)) found.push(`button ${b.textContent!.trim()}`);
    }
    return found;
  }, EDITING);

for (const theme of ['light', 'dark'] as const) {
  test(`presented at 1024 × 768 in the ${theme} theme, every module reads from the back of the room without editing controls`, async ({ page }) => {
    test.setTimeout(180_000);
    await present(page, theme, { width: 1024, height: 768 });
    for (let n = 0; n < MODULES.length; n++) {
      const frame = await shownFrame(page, n);
      // The presenting layout settles after the module has drawn (a chart lays out anew).
      await expect.poll(() => faults(frame), { message: MODULES[n].id }).toEqual([]);
      await page.keyboard.press('PageDown');
    }
  });
}

test('presented at 1920 × 1080, every module fills the screen instead of its windowed layout', async ({ page }) => {
  test.setTimeout(180_000);
  await present(page, 'light', { width: 1920, height: 1080 });
  for (let n = 0; n < MODULES.length; n++) {
    const frame = await shownFrame(page, n);
    const stage = (await shownLocator(page).boundingBox())!;
    const share = async () => {
      const g = (await frame.locator(MODULES[n].graphic).first().boundingBox())!;
      return Math.round(((g.width * g.height) / (stage.width * stage.height)) * 100) / 100;
    };
    // The windowed layout gives a chart 0.35 of the screen, a map less.
    await expect.poll(share, { message: MODULES[n].id }).toBeGreaterThanOrEqual(0.38);
    await page.keyboard.press('PageDown');
  }
});

test('the strip lies below the stage, so every module control stays clickable under it', async ({ page }) => {
  await present(page, 'light', { width: 1024, height: 768 });
  const strip = page.getByTestId('present-strip');
  await expect(strip).toHaveAttribute('data-shown', 'true');
  const band = (await strip.boundingBox())!;
  const stage = (await shownLocator(page).boundingBox())!;
  expect(stage.y + stage.height).toBeLessThanOrEqual(band.y + 0.5);
  // The tetrahedron's buttons sit at the bottom of its layout: 自动旋转 takes a click while the strip shows.
  const frame = await shownFrame(page, MODULES.findIndex((m) => m.id === 'materials-tetrahedron'));
  const rotate = frame.locator('#bAuto');
  await expect(rotate).toHaveClass(/\bon\b/);
  await rotate.click({ timeout: 5_000 });
  await expect(rotate).not.toHaveClass(/\bon\b/);
  await expect(strip).toHaveAttribute('data-shown', 'true');
});
