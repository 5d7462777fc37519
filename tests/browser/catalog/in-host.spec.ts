// The catalogue with a fake host bridge: preferences, the title bar and the viewer's export.
import type { Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { decodePng } from '../../host/ui.mjs';
import { APP_VERSION, hostCalls, installFakeHost, serveModule, type FakeHostOptions } from './fake-host';
import { readModules } from '../../../tools/modules/modules.mjs';

const FIGURE = 'fig-cutting-tool-speed';

/** WCAG contrast between an image's most common colour (its background) and the pixel farthest from it. */
function iconContrast({ pixels }: { pixels: Buffer }) {
  const luminance = (r: number, g: number, b: number) => {
    const lin = (c: number) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const counts = new Map<number, number>();
  for (let i = 0; i < pixels.length; i += 4) {
    const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const background = [...counts].sort((a, b) => b[1] - a[1])[0][0];
  const back = luminance(background >> 16, (background >> 8) & 255, background & 255);
  let best = 1;
  for (const key of counts.keys()) {
    const l = luminance(key >> 16, (key >> 8) & 255, key & 255);
    best = Math.max(best, (Math.max(l, back) + 0.05) / (Math.min(l, back) + 0.05));
  }
  return best;
}
const cards = (page: Page) => page.locator('[data-anim-id]');
const exportButton = (page: Page) => page.getByTitle('导出为高清 PNG（内容自适应、无大留白，采用当前图内文字位置）');
const commands = async (page: Page, cmd: string) => (await hostCalls(page)).filter((c) => c.cmd === cmd);

async function start(page: Page, options: FakeHostOptions = {}) {
  await installFakeHost(page, options);
  await page.goto('/index.html');
  await expect(cards(page)).toHaveCount(readModules().length);
}

/** Opens the figure with a test document in its frame, the clock paused for the export timers. */
async function openFigure(page: Page, fixture: 'answering-figure' | 'silent-figure', options: FakeHostOptions = {}) {
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await serveModule(page, FIGURE, fixture);
  await start(page, options);
  await page.locator(`[data-anim-id="${FIGURE}"]`).click();
  await expect(page.frameLocator('iframe').locator('body')).toContainText(fixture === 'silent-figure' ? 'no export responder' : '全屏');
}

test.describe('preferences', () => {
  test('pins favourites in registry order and shows the recents strip', async ({ page }) => {
    await start(page, {
      favorites: ['microscope-turret', 'materials-tetrahedron'],
      recents: ['mse-origin-map', 'no-such-module', 'microscope-3d'],
    });
    const ids = await cards(page).evaluateAll((els) => els.map((el) => el.getAttribute('data-anim-id')));
    expect(ids.slice(0, 3)).toEqual(['materials-tetrahedron', 'microscope-turret', 'fig-strength-density-evolution']);
    await expect(cards(page).first().getByRole('button', { name: '取消收藏' })).toBeVisible();
    await expect(page.getByTestId('recents').getByRole('button')).toHaveText(['材料科学与工程生源地图', '显微镜 3D 模型']);
    await expect(page.locator('footer')).toContainText(`Lumifa v${APP_VERSION}`);
  });

  test('a star toggles the favourite only through the host and opens nothing', async ({ page }) => {
    await start(page);
    await page.locator('[data-anim-id="xj-enterprise-map"]').getByRole('button', { name: '收藏' }).click();
    await expect(cards(page).first()).toHaveAttribute('data-anim-id', 'xj-enterprise-map');
    await expect(cards(page).first().getByRole('button', { name: '取消收藏' })).toBeVisible();
    expect(await commands(page, 'fav_toggle')).toEqual([{ cmd: 'fav_toggle', args: { id: 'xj-enterprise-map' } }]);
    expect(await commands(page, 'recent_touch')).toEqual([]);
    await expect(page.locator('iframe')).toHaveCount(0);

    await cards(page).first().getByRole('button', { name: '取消收藏' }).click();
    await expect(cards(page).first()).toHaveAttribute('data-anim-id', 'materials-tetrahedron');
  });

  test("a host rejection shows the host's text after the prefix", async ({ page }) => {
    await start(page, { favFailure: 'unknown animation id: xj-enterprise-map' });
    await page.locator('[data-anim-id="xj-enterprise-map"]').getByRole('button', { name: '收藏' }).click();
    await expect(page.locator('[data-sonner-toast]')).toHaveText('收藏失败：unknown animation id: xj-enterprise-map');
    await expect(page.locator('[data-anim-id="xj-enterprise-map"]').getByRole('button', { name: '收藏' })).toBeVisible();
  });

  test('opening a card or a recent entry records it; the viewer star toggles silently', async ({ page }) => {
    await start(page, { recents: ['microscope-3d'] });
    await page.locator('[data-anim-id="materials-tetrahedron"]').click();
    await expect(page.locator('iframe')).toHaveAttribute('title', '材料关系四面体');
    await page.getByRole('button', { name: '收藏', exact: true }).click();
    await expect(page.getByRole('button', { name: '已收藏' })).toBeVisible();
    await page.keyboard.press('Escape');

    const strip = page.getByTestId('recents').getByRole('button');
    await expect(strip).toHaveText(['材料关系四面体', '显微镜 3D 模型']);
    await expect(cards(page).first().getByRole('button', { name: '取消收藏' })).toBeVisible();
    await strip.nth(1).click();
    await expect(page.locator('iframe')).toHaveAttribute('title', '显微镜 3D 模型');
    await page.getByRole('button', { name: '返回目录' }).click();
    await expect(strip).toHaveText(['显微镜 3D 模型', '材料关系四面体']);
    expect((await commands(page, 'recent_touch')).map((c) => c.args.id)).toEqual(['materials-tetrahedron', 'microscope-3d']);
    expect(await commands(page, 'prefs_get')).toHaveLength(3); // once per catalogue mount
  });
});

test.describe('title bar', () => {
  test('labels follow the window and the buttons call its operations', async ({ page }) => {
    await start(page, { maximized: true });
    const bar = page.locator('[data-drag-region="true"]');
    await expect(bar.getByRole('button', { name: '还原' })).toBeVisible();
    await bar.getByRole('button', { name: '置顶窗口' }).click();
    await expect(bar.getByRole('button', { name: '取消置顶' })).toBeVisible();
    await bar.getByRole('button', { name: '最小化' }).click();
    await bar.getByRole('button', { name: '还原' }).click();
    await bar.getByRole('button', { name: '关闭' }).click();
    const ops = (await hostCalls(page)).filter((c) => c.cmd.startsWith('shell:') && !c.cmd.includes('is_'));
    expect(ops).toEqual([
      { cmd: 'shell:window.set_always_on_top', args: { value: true } },
      { cmd: 'shell:window.minimize', args: {} },
      { cmd: 'shell:window.toggle_maximize', args: {} },
      { cmd: 'shell:window.destroy', args: {} },
    ]);
  });

  for (const theme of ['light', 'dark']) {
    test(`the pinned button's icon stands at least 3 : 1 against its background (${theme})`, async ({ page }) => {
      await page.addInitScript((mode) => {
        localStorage.setItem('lumifa:theme', mode);
        localStorage.setItem('lumifa:theme:chosen', '1');
        localStorage.setItem('lumifa:theme:version', '2');
      }, theme);
      await start(page, { pinned: true });
      const button = page.getByRole('button', { name: '取消置顶' });
      await expect(button).toBeVisible();
      await expect(page.locator('html')).toHaveClass(theme === 'dark' ? /dark/ : /^(?!.*dark)/);
      await page.mouse.move(600, 400); // no hover tint
      expect(iconContrast(decodePng(await button.screenshot()))).toBeGreaterThanOrEqual(3);
    });
  }

  test('the breadcrumb is cut at 448 px with the full title as tooltip', async ({ page }) => {
    await start(page);
    const id = 'fig-materials-rel-importance';
    await page.locator(`[data-anim-id="${id}"]`).click();
    const crumb = page.locator('[data-drag-region]').getByTitle('工程材料历史随时间推移的相对重要性示意图');
    await expect(crumb).toBeVisible();
    expect(await crumb.evaluate((el) => [getComputedStyle(el).maxWidth, getComputedStyle(el).textOverflow])).toEqual([
      '448px',
      'ellipsis',
    ]);
  });
});

test.describe('viewer export', () => {
  test('saves the module image through the host under the title', async ({ page }) => {
    await openFigure(page, 'answering-figure', { exportReply: '/home/user/切削刀具材料切削速度趋势.png' });
    await exportButton(page).click();
    await expect(exportButton(page)).toHaveText('✓ 已导出');
    const [save] = await commands(page, 'export_png');
    expect(save.args.name).toBe('切削刀具材料切削速度趋势.png');
    const png = Buffer.from(save.args.data as string, 'base64');
    expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    await page.clock.runFor(2_400);
    await expect(exportButton(page)).toHaveText('导出图片');
    expect(await page.frame({ url: /fig-cutting-tool-speed/ })!.evaluate(() => (window as never)['exportRequests'])).toBe(1);
  });

  test('a cancelled dialog returns to the idle label at once', async ({ page }) => {
    await openFigure(page, 'answering-figure', { exportReply: '' });
    await exportButton(page).click();
    await expect.poll(async () => (await commands(page, 'export_png')).length).toBe(1);
    await expect(exportButton(page)).toHaveText('导出图片');
    await expect(exportButton(page)).toBeEnabled();
  });

  test('a failed save shows the failure without the host text', async ({ page }) => {
    await openFigure(page, 'answering-figure', { exportReply: { reject: '写入文件失败：Permission denied' } });
    await exportButton(page).click();
    await expect(exportButton(page)).toHaveText('✗ 导出失败');
    await expect(page.getByText('Permission denied')).toHaveCount(0);
  });

  test('a module that never answers times out after 10 s', async ({ page }) => {
    await openFigure(page, 'silent-figure');
    await exportButton(page).click();
    await expect(exportButton(page)).toHaveText('导出中…');
    await expect(exportButton(page)).toBeDisabled();
    await page.clock.runFor(9_999);
    await expect(exportButton(page)).toHaveText('导出中…');
    await page.clock.runFor(1);
    await expect(exportButton(page)).toHaveText('✗ 导出失败');
    await page.clock.runFor(2_400);
    await expect(exportButton(page)).toHaveText('导出图片');
    expect(await page.frame({ url: /fig-cutting-tool-speed/ })!.evaluate(() => (window as never)['exportRequests'])).toBe(1);
    expect(await commands(page, 'export_png')).toEqual([]);
  });

  test('a result posted by the page itself is ignored', async ({ page }) => {
    await openFigure(page, 'silent-figure');
    await exportButton(page).click();
    await page.evaluate(() =>
      window.postMessage({ type: 'lf-export-png-result', ok: true, png: new Uint8Array([0x89, 0x50, 0x4e, 0x47]).buffer }, '*'),
    );
    await page.clock.runFor(10_000);
    await expect(exportButton(page)).toHaveText('✗ 导出失败');
    expect(await commands(page, 'export_png')).toEqual([]);
  });
});

test('full screen: the stage, and a module that goes full screen from its frame', async ({ page }) => {
  await serveModule(page, FIGURE, 'answering-figure');
  await start(page);
  await page.locator(`[data-anim-id="${FIGURE}"]`).click();
  await page.getByRole('button', { name: '全屏', exact: true }).click();
  // The stage now covers the toolbar, so its button is clicked programmatically.
  const leave = page.getByRole('button', { name: '退出全屏' });
  await expect(leave).toBeAttached();
  expect(await page.evaluate(() => document.fullscreenElement?.firstElementChild?.tagName)).toBe('IFRAME');
  await leave.dispatchEvent('click');
  await expect(page.getByRole('button', { name: '全屏', exact: true })).toBeVisible();

  await page.frameLocator('iframe').getByRole('button', { name: '全屏' }).click();
  expect(await page.evaluate(() => document.fullscreenElement?.tagName)).toBe('IFRAME');
  await expect(leave).toBeAttached();
  await leave.dispatchEvent('click');
  await expect(page.getByRole('button', { name: '全屏', exact: true })).toBeVisible();
  expect(await page.evaluate(() => document.fullscreenElement)).toBeNull();
});
