// Ink kept with a lesson in the real host: a stroke drawn with the real pointer on a lesson's
// white sheet while presenting is saved to lesson-ink.json, replacing a damaged file that is kept
// aside, and is there again after a restart.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { appFiles, launchApp, waitFor, xdotool } from './harness.mjs';
import { rendered, until } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

const CHART = 'fig-cutting-tool-speed';
const press = (app: App, key: string) => xdotool(app.display, 'key', '--clearmodifiers', key);

// Whether any ink canvas over the stage holds a painted pixel.
const INKED = `[...document.querySelectorAll('[data-ink-layer] canvas')].some((c) => {
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  for (let i = 3; i < d.length; i += 4) if (d[i]) return true;
  return false;
})`;

/** Presents the lesson with F5 and moves on to its white sheet. */
async function presentSheet(app: App) {
  await rendered(app);
  await until(app, 'document.hasFocus()', 'the window to have the focus');
  await press(app, 'F5');
  await until(app, `document.querySelector('[data-testid="presenter"]') !== null`, 'presenting');
  await press(app, 'Next');
  await until(app, `document.querySelector('[data-testid="present-sheet"]')?.dataset.sheet === 'white'`, 'the white sheet');
}

test('ink drawn on a lesson sheet is kept across a restart; a damaged ink file is kept aside', async ({ display, home }) => {
  const dir = join(home, '.lumifa_app');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'lessons.toml'), `version = 2\n\n[[lesson]]\nname = "推导"\nmodules = ["${CHART}", { sheet = "white" }]\n`);
  const inkFile = join(dir, 'lesson-ink.json');
  const damaged = '{"format":"lumifa-lesson-ink","version":1,"lessons":{"推导":';
  writeFileSync(inkFile, damaged);

  const first = await launchApp(display, home);
  try {
    await presentSheet(first);
    expect(await first.session.execute(`return ${INKED};`)).toBe(false);
    await press(first, 'i');
    await until(first, `document.querySelector('[data-ink-layer][data-active]') !== null`, 'ink on');
    const win = await first.window();
    await xdotool(display, 'mousemove', '--window', win, '600', '400');
    await xdotool(display, 'mousedown', '1');
    for (const x of [700, 800, 900]) await xdotool(display, 'mousemove', '--window', win, String(x), '420');
    await xdotool(display, 'mouseup', '1');
    await until(first, INKED, 'the stroke on the sheet');
    await waitFor(async () => existsSync(inkFile) && readFileSync(inkFile, 'utf8').includes('"sheet 1"'), 'the ink saved');
    const kept = `${inkFile}.damaged-${new Date().toISOString().slice(0, 10)}`;
    expect(readFileSync(kept, 'utf8')).toBe(damaged);
    expect(readFileSync(appFiles(home).log, 'utf8')).toMatch(/\[WARN\] lesson ink file .*lesson-ink\.json is damaged \(not valid JSON/);
    const saved = JSON.parse(readFileSync(inkFile, 'utf8'));
    expect(Object.keys(saved.lessons['推导'])).toEqual(['sheet 1']);
  } finally {
    await first.close();
  }

  const second = await launchApp(display, home);
  try {
    await presentSheet(second);
    await until(second, INKED, 'the kept stroke after a restart');
  } finally {
    await second.close();
  }
});
