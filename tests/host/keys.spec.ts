// The viewer's keys with the focus inside a module frame, pressed as real X key events: Escape
// goes back to the catalogue unless the module uses it (leaving its own full screen first), and
// Ctrl+1..3 switch pages from inside the frame too.
import { test, expect } from './fixtures';
import { launchApp, waitFor, xdotool } from './harness.mjs';
import { click, clickButton, rectInFrame, rendered, until, untilInFrame } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

/** Opens a module and clicks with the real pointer on an element inside its frame. */
async function openAndClickInside(app: App, id: string, ready: string, css: string) {
  await rendered(app);
  await click(app, `[data-anim-id="${id}"]`);
  await untilInFrame(app, 'iframe', `document.readyState === 'complete' && ${ready}`, `the module ${id}`);
  await clickInFrame(app, css);
}

async function clickInFrame(app: App, css: string) {
  const r = await rectInFrame(app, 'iframe', css);
  const [x, y] = [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  await xdotool(app.display, 'mousemove', '--window', await app.window(), String(x), String(y));
  await xdotool(app.display, 'click', '1');
  await until(app, `document.activeElement?.tagName === 'IFRAME'`, 'the module frame to have the focus');
}

const key = (app: App, name: string) => xdotool(app.display, 'key', '--clearmodifiers', name);
const page = (app: App) => app.session.execute(`return document.querySelector('iframe') ? 'viewer' : document.querySelector('[data-anim-id]') ? 'catalog' : 'other'`);

test('Escape and Ctrl+1..3 pressed inside a module reach the shell', async ({ app }) => {
  for (const [id, ready, css] of [
    ['fig-cutting-tool-speed', `document.getElementById('chart')?._lfLabels === true`, '.pagehead h1'],
    ['geologic-24-hour-clock', `document.querySelectorAll('#clock path').length > 10`, 'h1'],
    ['microscope-3d', `document.querySelector('canvas#gl') !== null`, 'canvas#gl'],
  ]) {
    await openAndClickInside(app, id, ready, css);
    await key(app, 'Escape');
    await waitFor(async () => (await page(app)) === 'catalog', `Escape in ${id} to return to the catalogue`);
  }
  await openAndClickInside(app, 'fig-cutting-tool-speed', `document.getElementById('chart')?._lfLabels === true`, '.pagehead h1');
  await key(app, 'ctrl+3');
  await until(app, `document.body.textContent.includes('当前生效')`, 'the settings page');
  await clickButton(app, '目录');
  await openAndClickInside(app, 'geologic-24-hour-clock', `document.querySelectorAll('#clock path').length > 10`, 'h1');
  await key(app, 'ctrl+1');
  await waitFor(async () => (await page(app)) === 'catalog', 'Ctrl+1 to show the catalogue');
});

test("Escape first leaves the module's own full screen, then the viewer", async ({ app }) => {
  await openAndClickInside(app, 'fig-cutting-tool-speed', `document.getElementById('chart')?._lfLabels === true`, '.pagehead h1');
  await clickInFrame(app, '#bFs');
  const inModuleFullscreen = `(document.fullscreenElement !== null || document.querySelector('.fixed') !== null)`;
  await untilInFrame(app, 'iframe', inModuleFullscreen, "the module's full screen");
  await key(app, 'Escape');
  await untilInFrame(app, 'iframe', `!${inModuleFullscreen}`, "Escape to leave the module's full screen");
  expect(await page(app)).toBe('viewer');
  await clickInFrame(app, '.pagehead h1');
  await key(app, 'Escape');
  await waitFor(async () => (await page(app)) === 'catalog', 'the second Escape to return to the catalogue');
});
