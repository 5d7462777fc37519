// Every chart's export, through the viewer inside the host (a fake bridge): the viewer's 导出图片
// and the chart's own 导出PNG give the same file, the PNG bytes of a 2500 × 1795 picture with
// the viewer's ink over it, under the module's title, through the one export command; the
// chart's button reports the outcome the host gave.
import type { Frame, Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { hostCalls, installFakeHost } from '../catalog/fake-host';
import { decodePng } from '../../host/ui.mjs';
import { MODULES } from './modules-in-viewer';
import { readModules } from '../../../tools/modules/modules.mjs';

const CHARTS = MODULES.filter((m) => m.id.startsWith('fig-'));
const RED = [225, 29, 72];

const exports = async (page: Page) => (await hostCalls(page)).filter((c) => c.cmd === 'export_png');

async function openChart(page: Page, id: string, drawn: string): Promise<Frame> {
  await page.goto('/index.html');
  await page.locator(`[data-anim-id="${id}"]`).click();
  await page.frameLocator('iframe').locator('body').waitFor();
  const frame = (await (await page.locator('iframe').elementHandle())!.contentFrame())!;
  await expect.poll(() => frame.evaluate(drawn), { timeout: 30_000 }).toBe(true);
  return frame;
}

/** A red stroke across the middle of the chart's plot area, drawn with the viewer's pen. */
async function inkAcross(page: Page, frame: Frame) {
  const plot = (await frame.locator('#chart .nsewdrag').first().boundingBox())!;
  const y = plot.y + plot.height / 2;
  await page.getByRole('button', { name: '批注', exact: true }).click();
  await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '红色', exact: true }).click();
  await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '线宽粗' }).click();
  await page.mouse.move(plot.x + plot.width * 0.2, y);
  await page.mouse.down();
  await page.mouse.move(plot.x + plot.width * 0.8, y, { steps: 10 });
  await page.mouse.up();
  await page.getByRole('button', { name: '批注', exact: true }).click();
}

for (const { id, drawn } of CHARTS) {
  test(`${id}: both export buttons save the same inked 2500 × 1795 PNG under the title`, async ({ page }) => {
    test.setTimeout(120_000);
    await installFakeHost(page, { exportReply: '/home/user/chart.png' });
    const frame = await openChart(page, id, drawn);
    await inkAcross(page, frame);

    await page.getByRole('button', { name: '导出图片' }).click();
    await expect.poll(async () => (await exports(page)).length, { timeout: 30_000 }).toBe(1);
    await expect(page.getByRole('button', { name: '导出图片' })).toBeEnabled({ timeout: 10_000 });

    const own = frame.locator('.btnrow button', { hasText: '导出PNG' });
    await own.click();
    await expect.poll(async () => (await exports(page)).length, { timeout: 30_000 }).toBe(2);
    await expect(frame.locator('.btnrow button', { hasText: '✓ 已下载' })).toBeVisible();

    const [viewer, chart] = await exports(page);
    const title = readModules().find((m: { id: string }) => m.id === id).record.title;
    expect([viewer.args.name, chart.args.name]).toEqual([`${title}.png`, `${title}.png`]);
    expect(chart.args.data).toBe(viewer.args.data);
    const png = decodePng(Buffer.from(viewer.args.data as string, 'base64'));
    expect([png.width, png.height]).toEqual([2500, 1795]);
    let reds = 0;
    for (let i = 0; i < png.pixels.length; i += 4) {
      if (RED.every((c, k) => Math.abs(png.pixels[i + k] - c) <= 30)) reds++;
    }
    expect(reds, 'the ink is in the picture').toBeGreaterThan(1000);
  });
}

for (const [outcome, reply, shown] of [
  ['a cancelled dialog', '', '导出PNG'],
  ['a failed save', { reject: '写入文件失败：Permission denied' }, '✗ 失败'],
] as const) {
  test(`the chart's button shows ${outcome} as the host reports it`, async ({ page }) => {
    const { id, drawn } = CHARTS[0];
    await installFakeHost(page, { exportReply: reply });
    const frame = await openChart(page, id, drawn);
    const button = frame.locator('.btnrow button').nth(3);
    await expect(button).toHaveText('导出PNG');
    await button.click();
    await expect.poll(async () => (await exports(page)).length, { timeout: 30_000 }).toBe(1);
    await expect(button).toHaveText(shown);
    await expect(button).toHaveText('导出PNG');
    await expect(button).toBeEnabled();
  });
}
