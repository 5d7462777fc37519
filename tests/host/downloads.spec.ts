// The chart's own 导出PNG button and the viewer's 导出图片 in the real host: both end in the same
// file through the same save dialog, under the module's title; the chart's button reports
// success only once the file is on disk, and a cancelled dialog shows no success; the dialog is
// Chinese, modal to the window, and starts in the Pictures folder, then in the folder last chosen.
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { PICTURES, launchApp, waitFor, xdotool } from './harness.mjs';
import { chineseLocale, dialogProbe, pngSize, rendered, click, clickButton, saveAs, saveDialog, startExport, exportOutcome } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

const CHART = 'fig-cutting-tool-speed';
const FILE = '切削刀具材料切削速度趋势.png';
const DRAWN = `document.getElementById('chart')?._lfLabels === true`;

/** Opens the chart in the viewer and records, inside its frame, every text its 导出PNG button shows. */
async function openChart(app: App) {
  await rendered(app);
  await click(app, `[data-anim-id="${CHART}"]`);
  const frame = await waitFor(() => app.session.find('iframe'), 'the viewer');
  await app.session.switchToFrame(frame);
  await waitFor(() => app.session.execute(`return document.readyState === 'complete' && ${DRAWN}`), 'the chart');
  await app.session.execute(`
    const button = [...document.querySelectorAll('.btnrow button')].find((b) => b.textContent === '导出PNG');
    window.__shown = [];
    new MutationObserver(() => window.__shown.push(button.textContent)).observe(button, { childList: true, characterData: true, subtree: true });
    return true;`);
  return frame;
}

/** Clicks the chart's own 导出PNG button with the real pointer (through the driver). */
async function clickChartButton(app: App) {
  const button = await app.session.execute(
    `return [...document.querySelectorAll('.btnrow button')].find((b) => b.textContent === '导出PNG');`,
  );
  await app.session.click(Object.values(button as object)[0]);
}

const shown = (app: App) => app.session.execute('return window.__shown') as Promise<string[]>;
const pngsUnder = (folder: string) => readdirSync(folder, { recursive: true }).filter((f) => String(f).endsWith('.png'));

test("the chart's 导出PNG saves through the dialog, in the Pictures folder, under the title, and says ✓ 已下载 once the file is there", async ({ app, home }) => {
  await openChart(app);
  await clickChartButton(app);
  await saveDialog(app, 60_000);
  // While the dialog is open nothing has been saved, and the button does not claim otherwise.
  expect(await shown(app)).toEqual(['导出中…']);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
  await waitFor(async () => (await shown(app)).includes('✓ 已下载'), 'the button to report the export', 30_000);
  const file = join(home, PICTURES, FILE);
  expect(pngSize(readFileSync(file))).toEqual({ width: 2500, height: 1795 });
  await waitFor(async () => (await shown(app)).at(-1) === '导出PNG', 'the button to return');
});

test("the viewer's 导出图片 and the chart's 导出PNG write the same file through the same dialog", async ({ display, home }) => {
  test.setTimeout(180_000);
  const probe = join(home, 'dialogs.jsonl');
  const app = await launchApp(display, home, { GTK_MODULES: await dialogProbe(), LUMIFA_DIALOG_PROBE: probe });
  try {
    const frame = await openChart(app);
    await app.session.switchToFrame(null);
    await clickButton(app, '导出图片');
    await saveDialog(app, 60_000);
    await xdotool(app.display, 'key', '--clearmodifiers', 'Return'); // save under the suggestion
    const file = join(home, PICTURES, FILE);
    await waitFor(async () => existsSync(file), 'the viewer export to be written');
    renameSync(file, join(home, 'viewer.png'));

    await app.session.switchToFrame(frame);
    await clickChartButton(app);
    await saveDialog(app, 60_000);
    await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
    await waitFor(async () => (await shown(app)).includes('✓ 已下载'), 'the button to report the export', 30_000);

    const viewer = readFileSync(join(home, 'viewer.png'));
    expect(pngSize(viewer)).toEqual({ width: 2500, height: 1795 });
    expect(readFileSync(file).equals(viewer), 'the same bytes').toBe(true);
    const [first, second] = readFileSync(probe, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
    expect(first).toEqual({ title: '保存图片', modal: true, parent: 'Lumifa · 材料演示动画', buttons: ['取消(_C)', '保存(_S)'] });
    expect(second).toEqual(first);
  } finally {
    await app.close();
  }
});

test("a cancelled dialog saves nothing and the chart's button shows no success; the camera icon is gone from the mode bar", async ({ app, home }) => {
  await openChart(app);
  expect(await app.session.execute(`return document.querySelectorAll('.modebar-btn[data-title]').length > 0`)).toBe(true);
  expect(await app.session.execute(`return document.querySelector('.modebar [data-attr="format"], .modebar-btn[data-title*="PNG"]') === null`)).toBe(true);
  await clickChartButton(app);
  await saveDialog(app, 60_000);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  await waitFor(async () => (await shown(app)).at(-1) === '导出PNG', 'the button to return');
  expect(await shown(app)).toEqual(['导出中…', '导出PNG']);
  expect(pngsUnder(home)).toEqual([]);
});

test('the save dialog starts in the folder last chosen in this run', async ({ app, home }) => {
  const folder = join(home, 'exports');
  mkdirSync(folder);
  const data = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
  await startExport(app, { name: 'first.png', data });
  await saveDialog(app);
  await saveAs(app, join(folder, 'first.png'));
  expect(await exportOutcome(app)).toEqual({ resolved: join(folder, 'first.png') });
  // The next dialog, for the chart's own button this time, takes the suggested name in that folder.
  await openChart(app);
  await clickChartButton(app);
  await saveDialog(app, 60_000);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
  await waitFor(async () => (await shown(app)).includes('✓ 已下载'), 'the button to report the export', 30_000);
  expect(existsSync(join(folder, FILE))).toBe(true);
  expect(pngsUnder(join(home, PICTURES))).toEqual([]);
});

// The session's language never reaches the screen: with the zh_CN locale, with plain C (where
// no Chinese locale is installed at all) and with an English LANGUAGE, GTK's own texts are Chinese.
const LANGUAGES: [string, () => Promise<Record<string, string>>][] = [
  ['zh_CN.UTF-8', chineseLocale],
  ['C', async () => ({ LANG: 'C', LC_ALL: '', LANGUAGE: '' })],
  ['LC_ALL=C, LANGUAGE=en', async () => ({ LANG: 'C', LC_ALL: 'C', LANGUAGE: 'en' })],
];

for (const [language, environment] of LANGUAGES) {
  test(`under ${language} the dialog has GTK's Chinese buttons, the title 保存图片, and is modal to the main window`, async ({ display, home }) => {
    const probe = join(home, 'dialogs.jsonl');
    const app = await launchApp(display, home, { ...(await environment()), GTK_MODULES: await dialogProbe(), LUMIFA_DIALOG_PROBE: probe });
    try {
      await startExport(app, { name: 'chart.png', data: 'AAAA' });
      const dialog = await saveDialog(app);
      const seen = JSON.parse(readFileSync(probe, 'utf8').trim().split('\n')[0]);
      expect(seen).toEqual({ title: '保存图片', modal: true, parent: 'Lumifa · 材料演示动画', buttons: ['取消(_C)', '保存(_S)'] });
      // The window manager sees the same: the title, and the dialog held over the main window.
      expect((await xdotool(display, 'getwindowname', dialog)).stdout.trim()).toBe('保存图片');
      await xdotool(display, 'key', '--clearmodifiers', 'Escape');
      expect(await exportOutcome(app)).toEqual({ resolved: '' });
    } finally {
      await app.close();
    }
  });
}
