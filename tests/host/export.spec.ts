// export_png through the real GTK save dialog: the typed location gets the decoded bytes, a
// cancelled dialog writes nothing, and bad data is refused before any dialog opens.
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { launchApp, waitFor, xdotool } from './harness.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

// A 1 × 1 PNG as a chart module's export sends it (the text after the data URL's comma).
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

/** Returns the app's visible X windows. */
async function visibleWindows(app: App): Promise<string[]> {
  const { stdout } = await xdotool(app.display, 'search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '.*').catch(
    () => ({ stdout: '' }),
  );
  return stdout.trim().split('\n').filter(Boolean);
}

/** Starts export_png without waiting for it; its outcome lands in window.__export. */
function startExport(app: App, args: object) {
  return app.session.execute(
    `window.__export = null;
     window.__SHELL_INTERNALS__.invoke('export_png', arguments[0]).then(
       (value) => { window.__export = { resolved: value }; }, (error) => { window.__export = { rejected: error }; });
     return true;`,
    args,
  );
}

const outcome = (app: App) => waitFor(() => app.session.execute('return window.__export'), 'the export to end');

/** Waits for the save dialog: the app's one visible window besides the main window. */
async function saveDialog(app: App) {
  const main = await app.window();
  const id = await waitFor(async () => (await visibleWindows(app)).find((w) => w !== main), 'the save dialog');
  await xdotool(app.display, 'windowactivate', '--sync', id);
  return id;
}

test('the dialog saves the decoded bytes at the typed path while the main window keeps working', async ({ app, home }) => {
  const folder = join(home, 'exports');
  mkdirSync(folder);
  const target = join(folder, 'chart.png');
  await startExport(app, { name: '材料强度密度比演进.png', data: PNG_BASE64 });
  await saveDialog(app);

  // The dialog runs on the main loop without blocking it: other commands still answer.
  const info = await app.session.executeAsync(
    `const done = arguments[0]; window.__SHELL_INTERNALS__.invoke('cmd_get_app_info').then((v) => done(v.name));`,
  );
  expect(info).toBe('Lumifa');
  expect(await app.session.execute('return window.__export')).toBeNull();

  // The name field holds the suggested name, selected; a full path replaces it.
  await xdotool(app.display, 'key', '--clearmodifiers', 'ctrl+a');
  await xdotool(app.display, 'type', '--delay', '10', target);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
  expect(await outcome(app)).toEqual({ resolved: target });
  expect(readFileSync(target)).toEqual(Buffer.from(PNG_BASE64, 'base64'));
  await waitFor(async () => (await visibleWindows(app)).length === 1, 'the dialog to close');
});

test('a cancelled dialog resolves with an empty string and writes nothing', async ({ app, home }) => {
  const pngs = () => readdirSync(home, { recursive: true }).filter((f) => String(f).endsWith('.png'));
  await startExport(app, { name: 'chart.png', data: PNG_BASE64 });
  await saveDialog(app);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  expect(await outcome(app)).toEqual({ resolved: '' });
  expect(pngs()).toEqual([]);
  // The dialog opens in the working folder, where a save with the suggested name would land.
  expect(existsSync(join(process.cwd(), 'chart.png'))).toBe(false);
});

test('data that is not strict base64 is refused before any dialog opens', async ({ app }) => {
  const windows = await visibleWindows(app);
  for (const [data, fault] of [
    [`${PNG_BASE64.slice(0, 40)}\n${PNG_BASE64.slice(40)}`, 'invalid length 97 (not a multiple of 4; "=" padding is required)'],
    [PNG_BASE64.replace(/=+$/, ''), 'invalid length 94 (not a multiple of 4; "=" padding is required)'],
    [`data:image/png;base64,${PNG_BASE64.slice(0, 2)}`, `invalid character ':' (0x3A) at offset 4`],
  ]) {
    await startExport(app, { name: 'chart.png', data });
    expect(await outcome(app)).toEqual({ rejected: `图片数据解码失败：${fault}` });
  }
  // A dialog would have opened before the answer came back.
  expect(await visibleWindows(app)).toEqual(windows);
});
