// The pointer tools while presenting in the real host, with the real pointer and keys: the laser's
// dot, the spotlight and the zoom over a chart (pictures for a person to look at), the chart
// answering hover under the zoom, and Esc turning a tool off while the window stays full screen.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { launchApp, waitFor, xdotool } from './harness.mjs';
import { rendered, until, wmState } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

// Screenshots for a person to look at; kept out of the repository.
const SHOTS = process.env.LUMIFA_SHOTS ?? '/tmp/lumifa-pointer-tools';

const CHART = 'fig-cutting-tool-speed';
const MAP = 'mse-origin-map';

const press = (app: App, key: string) => xdotool(app.display, 'key', '--clearmodifiers', key);

/** Evaluates `expression` inside the shown module's frame. */
async function inFrame(app: App, expression: string) {
  const frame = await app.session.find('iframe[data-shown="true"]');
  await app.session.switchToFrame(frame);
  try {
    return await app.session.execute(`return ${expression};`);
  } finally {
    await app.session.switchToFrame(null);
  }
}

/** Moves the real pointer to a point of the window, in two steps so the page sees a move. */
async function pointAt(app: App, x: number, y: number) {
  const win = await app.window();
  await xdotool(app.display, 'mousemove', '--window', win, String(Math.round(x) - 3), String(Math.round(y)));
  await xdotool(app.display, 'mousemove', '--window', win, String(Math.round(x)), String(Math.round(y)));
}

async function shot(app: App, name: string) {
  writeFileSync(join(SHOTS, `${name}.png`), await app.session.screenshot());
}

test.beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

test('laser, spotlight and zoom drawn where the real pointer is; the chart answers hover under the zoom; Esc turns a tool off first', async ({ display, home }) => {
  test.setTimeout(300_000);
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(join(home, '.lumifa_app/lessons.toml'), `version = 1\n\n[[lesson]]\nname = "课"\nmodules = ["${CHART}", "${MAP}"]\n`);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    await until(app, 'document.hasFocus()', 'the window to have the focus');
    await press(app, 'F5');
    const win = await app.window();
    await waitFor(async () => (await wmState(display, win)).includes('_NET_WM_STATE_FULLSCREEN'), 'full screen');
    await until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${CHART}'`, 'the chart shown');
    await waitFor(() => inFrame(app, `document.getElementById('chart')?._lfLabels === true`), 'the chart drawn');
    // The focus inside the module, as after a click on it.
    await pointAt(app, 960, 450);
    await xdotool(display, 'click', '1');
    await until(app, `document.activeElement?.tagName === 'IFRAME'`, 'the focus in the module frame');

    // The laser: its dot's centre on the pointer.
    await press(app, 'l');
    await pointAt(app, 700, 420);
    const dotAt = `(() => { const r = document.querySelector('[data-testid="present-laser-dot"]')?.getBoundingClientRect(); return r ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)].join(',') : ''; })()`;
    await until(app, `${dotAt} === '700,420'`, 'the dot at the pointer');
    await shot(app, 'laser');
    // Esc turns the laser off and the show stays full screen.
    await press(app, 'Escape');
    await until(app, `document.querySelector('[data-testid="present-laser"]') === null`, 'the laser off');
    expect(await app.session.execute(`return document.fullscreenElement !== null && document.querySelector('[data-testid="presenter"]') !== null;`)).toBe(true);

    // The spotlight around the pointer.
    await press(app, 's');
    await pointAt(app, 1100, 500);
    await until(app, `document.querySelector('[data-testid="present-spotlight"]')?.style.background.includes('at 1100px 500px')`, 'the spotlight at the pointer');
    await shot(app, 'spotlight');
    await press(app, 's');

    // The zoom around a point of the curve; the chart reads it out beneath the zoom.
    const q = (await inFrame(
      app,
      `(() => { const gd = document.getElementById('chart'); const b = gd.getBoundingClientRect(); const { xaxis, yaxis } = gd._fullLayout;
        return { x: b.left + xaxis._offset + xaxis.l2p(1950), y: b.top + yaxis._offset + yaxis.l2p(3.05) }; })()`,
    )) as { x: number; y: number };
    await press(app, 'z');
    await pointAt(app, q.x, q.y);
    await waitFor(() => inFrame(app, `document.querySelector('.hoverlayer .hovertext')?.textContent === '1950 年：lg v = 3.05'`), 'the reading under the zoom');
    const width = `Math.round(document.querySelector('iframe[data-shown="true"]').getBoundingClientRect().width / document.querySelector('[data-testid="present-stage"]').getBoundingClientRect().width * 100)`;
    expect(await app.session.execute(`return ${width};`)).toBe(200);
    await shot(app, 'zoom');
    // The wheel up: more (by as much as the engine says one notch scrolls).
    await xdotool(display, 'click', '4');
    await until(app, `${width} > 200`, 'the zoom above 2×');
    await shot(app, 'zoom-wheel');

    await press(app, 'Escape');
    await until(app, `${width} === 100`, 'the zoom off');
    await press(app, 'Escape');
    await until(app, `document.querySelector('[data-testid="presenter"]') === null`, 'the show to end');
  } finally {
    await app.close();
  }
});
