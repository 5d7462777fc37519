// The viewer's 全屏 fills the screen with the module: in the stage's full screen each module
// shows its own full-screen layout over the whole stage, its picture grows into it, its own
// button reads 退出全屏 and leaves the stage's full screen; leaving the stage's full screen from
// outside (Escape) ends the layout too.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { MODULES, openInViewer } from './modules-in-viewer';

const stageIsFullscreen = (page: Page) => page.evaluate(() => document.fullscreenElement === document.querySelector('iframe')?.parentElement);

/**
 * The module's full-screen layout (its `.fixed` box) and its picture as shares of the frame's
 * viewport, and what the module's button reads.
 */
const measure = (frame: Frame, graphic: string) =>
  frame.evaluate((selector) => {
    const box = document.querySelector(selector)!.getBoundingClientRect();
    const layout = document.querySelector('.fixed')?.getBoundingClientRect();
    return {
      share: Math.max(box.width / innerWidth, box.height / innerHeight),
      inside: box.left >= -1 && box.top >= -1 && box.right <= innerWidth + 1 && box.bottom <= innerHeight + 1,
      covers: layout ? Math.min(layout.width / innerWidth, layout.height / innerHeight) : 0,
      button: document.getElementById('bFs')!.textContent!.trim(),
      overlay: layout !== undefined,
    };
  }, graphic);

for (const { id, drawn, graphic } of MODULES) {
  test(`${id} fills the stage's full screen and its own button leaves it`, async ({ page }) => {
    await page.setViewportSize({ width: 1920, height: 1080 });
    const frame = await openInViewer(page, id, drawn, 'light');
    // A 3D model drawn in software at full screen takes most of the page's time, more so while it turns.
    const slow = graphic === '#gl';
    if (slow) {
      test.slow();
      await frame.locator('#bAuto.on').click();
    }
    const timeout = slow ? 60_000 : 15_000;
    const normal = await measure(frame, graphic);
    const fullscreen = page.getByRole('button', { name: '全屏', exact: true });

    await fullscreen.click();
    await expect.poll(() => stageIsFullscreen(page)).toBe(true);
    // The layout covers the stage and the picture takes most of it. A map keeps bands above and
    // below it for its heading, cards, buttons and footer, which never cover it: it spans about
    // four fifths of the height.
    await expect.poll(async () => (await measure(frame, graphic)).covers, { timeout }).toBeGreaterThan(0.99);
    const minShare = id.endsWith('-map') ? 0.78 : 0.85;
    await expect.poll(async () => (await measure(frame, graphic)).share, { timeout }).toBeGreaterThan(minShare);
    await page.waitForTimeout(300);
    await page.screenshot({ path: test.info().outputPath(`${id}-full-screen.png`) });
    const full = await measure(frame, graphic);
    expect(full).toMatchObject({ inside: true, button: '退出全屏' });
    expect(full.share).toBeGreaterThan(normal.share);

    await frame.locator('#bFs').click();
    await expect.poll(() => stageIsFullscreen(page)).toBe(false);
    await expect.poll(async () => (await measure(frame, graphic)).overlay, { timeout }).toBe(false);
    expect((await measure(frame, graphic)).button).toBe('全屏');

    // Escape in the host ends the stage's full screen from outside the module.
    await fullscreen.click();
    await expect.poll(async () => (await measure(frame, graphic)).overlay, { timeout }).toBe(true);
    await page.evaluate(() => document.exitFullscreen());
    await expect.poll(async () => (await measure(frame, graphic)).overlay, { timeout }).toBe(false);
    expect((await measure(frame, graphic)).button).toBe('全屏');
  });
}
