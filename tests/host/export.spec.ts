// export_png through the real GTK save dialog: the typed location gets the bytes sent, a
// cancelled dialog writes nothing, and data that is not bytes is refused before any dialog opens.
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { waitFor, xdotool } from './harness.mjs';
import { exportOutcome as outcome, saveAs, saveDialog, startExport, visibleWindows } from './ui.mjs';

// A 1 × 1 PNG, as base64 text (startExport sends its bytes).
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

test('the dialog saves the bytes at the typed path while the main window keeps working', async ({ app, home }) => {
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

test('data that is not bytes is refused before any dialog opens', async ({ app }) => {
  const windows = await visibleWindows(app);
  for (const [data, fault] of [
    [PNG_BASE64, `string "${PNG_BASE64}"`],
    [[137, 80, 78, 71], 'sequence'],
    [{ 0: 137 }, 'map'],
  ]) {
    const outcome = await app.session.executeAsync(
      `const done = arguments[1];
       window.__SHELL_INTERNALS__.invoke('export_png', { name: 'chart.png', data: arguments[0] }).then((v) => done({ resolved: v }), (e) => done({ rejected: e }));`,
      data,
    );
    expect(outcome).toEqual({ rejected: `invalid args \`data\` for command \`export_png\`: invalid type: ${fault}, expected bytes` });
  }
  // A dialog would have opened before the answer came back.
  expect(await visibleWindows(app)).toEqual(windows);
});
