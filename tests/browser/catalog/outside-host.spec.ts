// The catalogue in an ordinary browser: no bridge, so every host call fails as it would
// outside the desktop app.
import type { Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { serveModule } from './fake-host';
import { readModules } from '../../../tools/modules/modules.mjs';

const TOTAL = readModules().length;

const cards = (page: Page) => page.locator('[data-anim-id]');
const search = (page: Page) => page.getByPlaceholder('搜索标题 / 标签 / 摘要…');
const count = (page: Page) => page.getByTestId('catalog-count');

test.beforeEach(async ({ page }) => {
  await page.goto('/index.html');
  await expect(cards(page)).toHaveCount(TOTAL);
});

test('shows the registry with fallbacks where the host would answer', async ({ page }) => {
  await expect(page).toHaveTitle('Lumifa · 材料演示动画');
  await expect(page.locator('footer')).toHaveText(new RegExp(`${TOTAL} 个已登记动画\\s*Lumifa$`));
  await expect(count(page)).toHaveText(`${TOTAL} / ${TOTAL}`);
  await expect(page.getByTestId('recents')).toHaveCount(0);
  await expect(page.getByText('更多动画制作中…')).toBeVisible();
  await expect(cards(page).first()).toHaveAttribute('data-anim-id', 'materials-tetrahedron');
});

test('reports a failed favourite in a toast that closes through its icon', async ({ page }) => {
  const star = cards(page).first().getByRole('button', { name: '收藏' });
  await star.click();
  const toast = page.locator('[data-sonner-toast]');
  await expect(toast).toHaveText(/^收藏失败：\S/);
  await expect(star).toHaveAttribute('aria-pressed', 'false');
  await expect(page.locator('iframe')).toHaveCount(0); // the card did not open
  // Bottom left, 24 px from the edges, 356 px wide (once its slide-in has ended).
  const edges = async () => {
    const box = (await toast.boundingBox())!;
    return [box.x, box.width, Math.round(box.y + box.height)];
  };
  await expect.poll(edges).toEqual([24, 356, page.viewportSize()!.height - 24]);
  await toast.getByTitle('点击关闭').click();
  await expect(toast).toHaveCount(0);
});

test('the toolbar keeps the count on the search row and wraps the chips as one block', async ({ page }) => {
  for (const [width, height] of [[1400, 918], [1024, 768], [1920, 1080]]) {
    await page.setViewportSize({ width, height });
    const field = (await search(page).boundingBox())!;
    const counter = (await count(page).boundingBox())!;
    const chips = await search(page)
      .locator('xpath=..')
      .locator('button[aria-pressed]')
      .evaluateAll((buttons) => buttons.map((b) => b.getBoundingClientRect().toJSON()));
    const size = `${width} × ${height}`;
    expect(chips.length, size).toBeGreaterThan(0);
    // The count shares the search field's line, at the row's right end.
    expect(counter.y, size).toBeLessThan(field.y + field.height);
    expect(counter.y + counter.height, size).toBeGreaterThan(field.y);
    // Every chip lies between the two, however many lines the chips take.
    for (const chip of chips) {
      expect(chip.x, size).toBeGreaterThanOrEqual(field.x + field.width);
      expect(chip.x + chip.width, size).toBeLessThanOrEqual(counter.x);
    }
  }
});

test('filters by keyword and tag, with the empty state after the failed load', async ({ page }) => {
  const cases: [string, string | null, number, string | null][] = [
    ['tetrahedron', null, 0, '没有匹配「tetrahedron」的动画——换个关键词或清除标签试试。'],
    ['3D', null, 3, null],
    [' 地图 ', null, 3, null],
    ['', '图表复刻', 10, null],
    ['高温', '图表复刻', 4, null],
    ['', '金相实验', 2, null],
  ];
  for (const [keyword, tag, visible, empty] of cases) {
    await search(page).fill(keyword);
    const chip = page.getByRole('button', { name: tag ?? '', exact: true });
    if (tag && (await chip.getAttribute('aria-pressed')) !== 'true') await chip.click();
    await expect(cards(page), `${keyword} + ${tag}`).toHaveCount(visible);
    await expect(count(page)).toHaveText(`${visible} / ${TOTAL}`);
    if (empty) await expect(page.getByText(empty)).toBeVisible();
    else await expect(page.getByText(/^没有匹配「/)).toHaveCount(0);
    if (tag) await chip.click(); // a second click clears the tag
  }
  await search(page).fill('');
  await page.getByRole('button', { name: '交互地图', exact: true }).click();
  await expect(page.getByText('没有匹配「')).toHaveCount(0);
  await search(page).fill('tetrahedron');
  await expect(page.getByText('没有匹配「tetrahedron」')).toBeVisible();
  await search(page).fill('');
  await page.getByRole('button', { name: '交互地图', exact: true }).click();
  await search(page).fill('😀'.repeat(50) + '.*(['.repeat(2000));
  await expect(cards(page)).toHaveCount(0);
});

test('keeps the filter across a visit to the viewer', async ({ page }) => {
  await search(page).fill('显微镜');
  await cards(page).first().click();
  await expect(page.getByRole('heading', { name: '显微镜 3D 模型' })).toBeVisible();
  await page.getByRole('button', { name: '返回目录' }).click();
  await expect(search(page)).toHaveValue('显微镜');
  await expect(cards(page)).toHaveCount(2);
});

test('keyboard: "/" focuses the search, Enter opens a card, Escape returns, Ctrl+2 shows the empty viewer', async ({ page }) => {
  await page.keyboard.press('/');
  await expect(search(page)).toBeFocused();
  await page.keyboard.type('3/D');
  await expect(search(page)).toHaveValue('3/D');
  await search(page).fill('');

  const tetra = cards(page).first();
  await tetra.focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('iframe')).toHaveAttribute('src', new URL('/animations/materials-tetrahedron/index.html', page.url().replace('127.0.0.1', 'localhost')).href);
  await expect(page.locator('[data-drag-region]')).toContainText('材料关系四面体');

  await page.keyboard.press('Escape');
  await expect(cards(page)).toHaveCount(TOTAL);

  await cards(page).nth(1).focus();
  await page.keyboard.press(' ');
  await expect(page.locator('iframe')).toBeVisible();
  await page.keyboard.press('Control+2');
  await expect(page.getByText('未选择动画——请从目录页打开。')).toBeVisible();
  await expect(page.locator('[data-drag-region]')).toHaveText(/^Lumifa$/);

  await page.keyboard.press('Control+3');
  await expect(page.getByRole('heading', { name: '设置' })).toBeVisible();
  await page.keyboard.press('/');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('heading', { name: '设置' })).toBeVisible();
  await page.keyboard.press('Control+1');
  await expect(cards(page)).toHaveCount(TOTAL);
});

test('exports a figure as a browser download', async ({ page }) => {
  await serveModule(page, 'fig-cutting-tool-speed', 'answering-figure');
  await page.locator('[data-anim-id="fig-cutting-tool-speed"]').click();
  const exportButton = page.getByRole('button', { name: '导出图片' });
  await expect(page.frameLocator('iframe').locator('canvas')).toBeVisible();
  const download = page.waitForEvent('download');
  await exportButton.click();
  expect((await download).suggestedFilename()).toBe('切削刀具材料切削速度趋势.png');
  await expect(page.getByRole('button', { name: '✓ 已导出' })).toBeVisible();
});

test('theme: dark applies at once and survives a reload; system follows the colour scheme', async ({ page }) => {
  await page.getByRole('button', { name: '设置' }).click();
  await page.getByRole('button', { name: '深色' }).click();
  await expect(page.locator('html')).toHaveClass('dark');
  await expect(page.getByText('当前生效：dark')).toBeVisible();
  await page.reload();
  await expect(page.locator('html')).toHaveClass('dark');
  expect(await page.evaluate(() => ({ ...localStorage }))).toEqual({
    'lumifa:theme': 'dark',
    'lumifa:theme:chosen': '1',
    'lumifa:theme:version': '2',
  });

  await page.emulateMedia({ colorScheme: 'dark' });
  await page.getByRole('button', { name: '设置' }).click();
  await page.getByRole('button', { name: '跟随系统' }).click();
  await expect(page.getByRole('button', { name: '跟随系统' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByText('当前生效：dark')).toBeVisible();
  await page.emulateMedia({ colorScheme: 'light' });
  await expect(page.getByText('当前生效：light')).toBeVisible();
  await expect(page.locator('html')).not.toHaveClass('dark');

  await page.getByRole('button', { name: '浅色' }).click();
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect(page.getByText('当前生效：light')).toBeVisible();
  await expect(page.locator('html')).not.toHaveClass('dark');
});

test('settings show the fallbacks of the missing application information', async ({ page }) => {
  await page.keyboard.press('Control+3');
  await expect(page.locator('section', { hasText: '关于' })).toHaveText('关于LumifaLumifa · 材料演示动画库（本地离线）');
  for (const key of ['/', 'Esc', 'Ctrl', '1-3']) await expect(page.locator('kbd', { hasText: key }).first()).toBeVisible();
});
