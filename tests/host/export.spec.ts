// export_png through the real GTK save dialog: the typed location gets the decoded bytes, a
// cancelled dialog writes nothing, and bad data is refused before any dialog opens.
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { waitFor, xdotool } from './harness.mjs';
import { exportOutcome as outcome, saveAs, saveDialog, startExport, visibleWindows } from './ui.mjs';

// A 1 × 1 PNG as a chart module's export sends it (the text after the data URL's comma).
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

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
  await saveAs(app, target);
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
  // Nothing in the home (the dialog starts in its Pictures folder) nor in the working folder.
  expect(pngs()).toEqual([]);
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
