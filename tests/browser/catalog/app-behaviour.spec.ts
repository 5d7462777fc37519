// The catalogue behaves as an application, not a web page: chrome text cannot be selected,
// pictures cannot be dragged away, the search field takes no dropped links, and the keyboard
// path is short (a skip to the cards, Enter in the search, the focus back on the opened card,
// title-bar focus rings inside the window).
import type { Page } from '@playwright/test';
import { readModules } from '../../../tools/modules/modules.mjs';
import { test, expect } from '../fixtures';

const cards = (page: Page) => page.locator('[data-anim-id]');
const search = (page: Page) => page.getByPlaceholder('搜索标题 / 标签 / 摘要…');

test.beforeEach(async ({ page }) => {
  await page.goto('/index.html');
  await expect(cards(page)).toHaveCount(readModules().length);
});

test('a drag across the catalogue or Ctrl+A selects no chrome text; descriptions stay selectable', async ({ page }) => {
  await page.mouse.move(300, 60);
  await page.mouse.down();
  await page.mouse.move(900, 600, { steps: 8 });
  await page.mouse.up();
  expect(await page.evaluate(() => getSelection()!.toString())).toBe('');
  await page.locator('main').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+A');
  expect(await page.evaluate(() => getSelection()!.toString().trim())).toBe('');

  await cards(page).first().click();
  const info = page.locator('main p.select-text');
  await info.dblclick();
  expect(await page.evaluate(() => getSelection()!.toString().length)).toBeGreaterThan(0);
});

test('a thumbnail does not drag, and a link or file dropped on the search field is refused', async ({ page }) => {
  const thumb = cards(page).first().locator('img');
  expect(await thumb.evaluate((img) => getComputedStyle(img).getPropertyValue('-webkit-user-drag'))).toBe('none');
  for (const [type, value] of [
    ['text/uri-list', 'http://127.0.0.1/animations/x/thumb.png'],
    ['Files', ''],
  ]) {
    const refused = await search(page).evaluate(
      (field, [type, value]) => {
        const data = new DataTransfer();
        if (type === 'Files') data.items.add(new File(['x'], 'a.png', { type: 'image/png' }));
        else data.setData(type, value);
        const over = new DragEvent('dragover', { dataTransfer: data, cancelable: true, bubbles: true });
        const drop = new DragEvent('drop', { dataTransfer: data, cancelable: true, bubbles: true });
        field.dispatchEvent(over);
        field.dispatchEvent(drop);
        return { over: data.dropEffect, drop: drop.defaultPrevented };
      },
      [type, value],
    );
    expect(refused, type).toEqual({ over: 'none', drop: true });
  }
  // Plain text is left to the field's own drop.
  const plain = await search(page).evaluate((field) => {
    const data = new DataTransfer();
    data.setData('text/plain', '地图');
    const drop = new DragEvent('drop', { dataTransfer: data, cancelable: true, bubbles: true });
    field.dispatchEvent(drop);
    return drop.defaultPrevented;
  });
  expect(plain).toBe(false);
});

test('the first Tab stop skips to the cards; Enter in the search opens the first visible card', async ({ page }) => {
  await page.keyboard.press('Tab');
  const skip = page.getByRole('button', { name: '跳到动画卡片' });
  await expect(skip).toBeFocused();
  await expect(skip).toBeInViewport();
  await page.keyboard.press('Enter');
  await expect(cards(page).first()).toBeFocused();

  await page.keyboard.press('/');
  await page.keyboard.type('地图');
  await page.keyboard.press('Enter');
  await expect(page.locator('iframe')).toHaveAttribute('src', new URL('/animations/materials-origin-map/index.html', page.url().replace('127.0.0.1', 'localhost')).href);
});

test('back from the viewer, by Escape or the back button, the opened card has the focus', async ({ page }) => {
  for (const back of ['Escape', '返回目录']) {
    const card = cards(page).nth(5);
    const id = await card.getAttribute('data-anim-id');
    await card.focus();
    await page.keyboard.press('Enter');
    await expect(page.locator('iframe')).toHaveCount(1);
    if (back === 'Escape') await page.keyboard.press('Escape');
    else await page.getByRole('button', { name: back }).click();
    await expect(page.locator(`[data-anim-id="${id}"]`)).toBeFocused();
  }
});

test("the title bar buttons' focus ring lies inside the window", async ({ page }) => {
  const button = page.getByRole('button', { name: '最小化' });
  await button.focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  await expect(button).toBeFocused();
  const ring = await button.evaluate((b) => {
    const s = getComputedStyle(b);
    return { top: b.getBoundingClientRect().top - parseFloat(s.outlineOffset) - parseFloat(s.outlineWidth), style: s.outlineStyle };
  });
  expect(ring.style).toBe('solid');
  expect(ring.top).toBeGreaterThanOrEqual(0);
});
