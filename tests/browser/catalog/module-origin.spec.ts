// The module frames on an origin of their own (lumifa-serve answers the catalogue on 127.0.0.1
// and the modules on the name localhost, as the app does on lumifa://localhost and
// lumifa://modules): a module's script reaches neither the catalogue's objects nor its storage,
// and a chart's label positions saved in the catalogue's storage still apply.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';

const CHART = 'fig-cutting-tool-speed';

async function openChart(page: Page): Promise<Frame> {
  await page.locator(`[data-anim-id="${CHART}"]`).click();
  await expect.poll(() => page.frame({ url: new RegExp(`/animations/${CHART}/`) })?.evaluate(() => Boolean((document.getElementById('chart') as unknown as { _lfLabelsItems?: unknown })?._lfLabelsItems))).toBe(true);
  return page.frame({ url: new RegExp(`/animations/${CHART}/`) })!;
}

test('a module frame reaches neither the catalogue document nor its storage', async ({ page }) => {
  await page.goto('/index.html');
  await page.evaluate(() => localStorage.setItem('lf-probe', 'the catalogue'));
  const frame = await openChart(page);
  const reach = await frame.evaluate(() => {
    const tries: Record<string, string> = { origin: location.origin };
    const attempt = (name: string, what: () => unknown) => {
      try {
        tries[name] = String(what());
      } catch (e) {
        tries[name] = (e as Error).name;
      }
    };
    attempt('document', () => parent.document.title);
    attempt('objects', () => typeof (parent as unknown as { appStore?: unknown }).appStore);
    // The browser gives a frame of another site no storage at all, or one of its own.
    attempt('storage', () => localStorage.getItem('lf-probe') ?? 'its own');
    return tries;
  });
  expect(reach).toEqual({
    origin: new URL(page.url()).origin.replace('127.0.0.1', 'localhost'),
    document: 'SecurityError',
    objects: 'SecurityError',
    storage: expect.stringMatching(/^(SecurityError|its own)$/),
  });
});

test("a chart's label positions saved in the catalogue's storage apply in its frame, and are saved there", async ({ page }) => {
  await page.goto('/index.html');
  let frame = await openChart(page);
  type Item = { key: string; kind: string; text: string; x: number; y: number; ax: number; ay: number };
  const first = () => frame.evaluate(() => (document.getElementById('chart') as unknown as { _lfLabelsItems: Item[] })._lfLabelsItems[0]);
  const item = await first();
  const moved = item.kind === 'aa' ? { text: item.text, ax: item.ax + 17, ay: item.ay - 9 } : { text: item.text, x: item.x + 0.5, y: item.y + 0.25 };
  // Positions as a chart saved them while it shared the catalogue's origin.
  await page.evaluate(([key, record]) => localStorage.setItem(key, JSON.stringify({ items: record })), [`lf-labels:${CHART}`, { [item.key]: moved }] as const);
  await page.reload();
  frame = await openChart(page);
  await expect.poll(async () => {
    const now = await first();
    return item.kind === 'aa' ? { text: now.text, ax: now.ax, ay: now.ay } : { text: now.text, x: now.x, y: now.y };
  }).toEqual(moved);
  // 重置布局 forgets them in the catalogue's storage.
  await frame.getByRole('button', { name: '重置布局' }).click();
  await expect.poll(() => page.evaluate((key) => localStorage.getItem(key), `lf-labels:${CHART}`)).toBeNull();
});
