// The presenter view in the real host: a lesson with notes presented on two RandR monitors (a
// laptop's screen and a projector) puts the module full screen on the projector and the presenter
// window on the laptop's screen; PageDown pressed in either window moves both; the presenter
// window closes with the show. On one screen there is no presenter window.
import { execFile } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { launchApp, makeHome, removeHome, startDisplay, waitFor, xdotool } from './harness.mjs';
import { rendered, until, wmState } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;
type Display = Awaited<ReturnType<typeof startDisplay>>;

// Screenshots for a person to look at; kept out of the repository.
const SHOTS = process.env.LUMIFA_SHOTS ?? '/tmp/lumifa-presenter';
const TEACHER = { name: 'teacher', x: 0, y: 0, width: 1366, height: 768 };
const PROJECTOR = { name: 'projector', x: 1366, y: 0, width: 1920, height: 1080 };
const PRESENTER_TITLE = 'Lumifa · 演讲者视图';

const CHART = 'fig-cutting-tool-speed';
const MAP = 'mse-origin-map';
const GL = 'microscope-3d';

function writeLesson(home: string) {
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(
    join(home, '.lumifa_app/lessons.toml'),
    `version = 2\n\n[[lesson]]\nname = "刀具与显微镜"\nmodules = ["${CHART}", "${MAP}", "${GL}"]\n` +
      `notes = ["先讲刀具材料的发展：\\n高速钢 → 硬质合金 → 陶瓷", "", "最后转动物镜转换器"]\n`,
  );
}

/** A window's position and size as the X server has it. */
async function geometry(display: Display, id: string) {
  const { stdout } = await xdotool(display, 'getwindowgeometry', id);
  const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(stdout) ?? [];
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(stdout) ?? [];
  return { x: Number(x), y: Number(y), width: Number(width), height: Number(height) };
}

/** The presenter window's X id, or "" while there is none. */
async function presenterWindow(display: Display, app: App) {
  const found = await xdotool(display, 'search', '--all', '--pid', String(app.pid), '--name', `^${PRESENTER_TITLE}$`).catch(() => ({ stdout: '' }));
  return found.stdout.trim().split('\n')[0];
}

const shownModule = (app: App) => until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId`, 'a shown module');
const press = (display: Display, key: string) => xdotool(display, 'key', '--clearmodifiers', key);

/** Runs `probe` in the presenter window's page through the driver, then returns to the main page. */
async function inPresenterView<T>(app: App, probe: () => Promise<T>): Promise<T> {
  const main = (await app.session.call('GET', '/window')) as string;
  const handles = (await waitFor(async () => {
    const all = (await app.session.call('GET', '/window/handles')) as string[];
    return all.length === 2 ? all : null;
  }, 'the presenter view to be driven')) as string[];
  await app.session.call('POST', '/window', { handle: handles.find((h) => h !== main) });
  try {
    return await probe();
  } finally {
    await app.session.call('POST', '/window', { handle: main });
  }
}

const presenterShows = (app: App, position: string) =>
  inPresenterView(app, () => until(app, `document.querySelector('[data-testid="presenter-position"]')?.textContent === '${position}'`, `the presenter view at ${position}`));

test.beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

test('two screens: the show on the projector, the presenter window on the laptop, keys in either move both', async () => {
  test.setTimeout(300_000);
  const display = await startDisplay({ monitors: [TEACHER, PROJECTOR] });
  const home = makeHome();
  writeLesson(home);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    const main = await app.window();
    await xdotool(display, 'windowmove', '--sync', main, '0', '0');
    await waitFor(async () => (await geometry(display, main)).x < TEACHER.width / 2, 'the main window on the laptop screen');
    const before = await geometry(display, main);
    await until(app, 'document.hasFocus()', 'the window to have the focus');
    await press(display, 'F5');

    // The show goes full screen on the projector, the presenter window to the laptop's screen.
    const presenter = await waitFor(() => presenterWindow(display, app), 'the presenter window');
    await waitFor(async () => (await wmState(display, main)).includes('_NET_WM_STATE_FULLSCREEN'), 'the show full screen');
    await waitFor(async () => {
      const g = await geometry(display, main);
      return g.x === PROJECTOR.x && g.width === PROJECTOR.width && g.height === PROJECTOR.height;
    }, 'the show to fill the projector');
    await waitFor(async () => {
      const g = await geometry(display, presenter);
      return g.x >= 0 && g.x + g.width <= TEACHER.width && g.width > TEACHER.width / 2;
    }, 'the presenter window on the laptop screen');
    expect(await shownModule(app)).toBe(CHART);

    await inPresenterView(app, async () => {
      await until(app, `document.querySelector('[data-testid="presenter-position"]')?.textContent === '1 / 3'`, 'the position');
      expect(await app.session.execute(`return document.querySelector('[data-testid="presenter-note"]').textContent;`)).toBe(
        '先讲刀具材料的发展：\n高速钢 → 硬质合金 → 陶瓷',
      );
      expect(await app.session.execute(`return document.querySelector('[data-testid="presenter-clock"]').textContent;`)).toMatch(/^\d\d:\d\d$/);
      expect(await app.session.execute(`return document.querySelector('[data-testid="presenter-elapsed"]').textContent;`)).toMatch(/^已用 \d\d:\d\d$/);
      await until(app, `[...document.images].length === 2 && [...document.images].every((img) => img.complete && img.naturalWidth > 0)`, 'both pictures');
    });

    // PageDown from a remote while the presenter window has the focus moves the show too.
    await xdotool(display, 'windowactivate', '--sync', presenter);
    await press(display, 'Next');
    await until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${MAP}'`, 'the show at 2');
    await presenterShows(app, '2 / 3');
    await inPresenterView(app, async () => {
      await until(app, `document.querySelector('[data-testid="presenter-note"]').textContent === '（这个动画没有备注）'`, 'no note for 2');
      await until(app, `[...document.images].length === 2 && [...document.images].every((img) => img.complete)`, 'this and the next picture');
    });
    writeFileSync(join(SHOTS, 'presenter-window-2.png'), await grab(display, presenter));

    // And PageDown in the show's window moves the presenter view.
    await xdotool(display, 'windowactivate', '--sync', main);
    await press(display, 'Next');
    await until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${GL}'`, 'the show at 3');
    await presenterShows(app, '3 / 3');
    // Black from the presenter window, seen on both.
    await xdotool(display, 'windowactivate', '--sync', presenter);
    await press(display, 'b');
    await until(app, `document.querySelector('[data-testid="present-blank"]')?.dataset.screen === 'black'`, 'the black screen');
    await inPresenterView(app, () => until(app, `document.querySelector('[data-testid="presenter-cover"]')?.textContent === '黑屏中'`, 'the cover named'));
    await press(display, 'b');
    await until(app, `document.querySelector('[data-testid="present-blank"]') === null`, 'the screen back');
    await inPresenterView(app, () =>
      until(app, `[...document.images].every((img) => img.complete) && document.getAnimations().every((a) => a.playState !== 'running')`, 'a settled presenter view'),
    );
    writeFileSync(join(SHOTS, 'presenter-window.png'), await grab(display, presenter));
    writeFileSync(join(SHOTS, 'both-screens.png'), await grab(display, 'root'));

    // Esc in the presenter window ends the show: the presenter window goes, the window comes back.
    await press(display, 'Escape');
    await until(app, `document.querySelector('[data-testid="presenter"]') === null`, 'the show to end');
    await waitFor(async () => (await presenterWindow(display, app)) === '', 'the presenter window to close');
    await waitFor(async () => {
      const g = await geometry(display, main);
      return !(await wmState(display, main)).includes('_NET_WM_STATE_FULLSCREEN') && g.x === before.x && g.width === before.width;
    }, 'the main window back where it was');
  } finally {
    await app.close();
    await display.stop();
    await removeHome(home);
  }
});

test('one screen: the show goes full screen and no presenter window opens', async ({ display, home }) => {
  writeLesson(home);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    await until(app, 'document.hasFocus()', 'the window to have the focus');
    await press(display, 'F5');
    const main = await app.window();
    // The page asks for the presenter window before it goes full screen: by then it has its answer.
    await waitFor(async () => (await wmState(display, main)).includes('_NET_WM_STATE_FULLSCREEN'), 'the show full screen');
    expect(await shownModule(app)).toBe(CHART);
    expect(await presenterWindow(display, app)).toBe('');
    expect((await app.session.call('GET', '/window/handles')) as string[]).toHaveLength(1);
    await press(display, 'Next');
    await until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${MAP}'`, 'the show at 2');
  } finally {
    await app.close();
  }
});

/** A picture of an X window (or "root": both screens side by side) as the X server shows it. */
function grab(display: Display, target: string): Promise<Buffer> {
  return new Promise((ok, fail) =>
    execFile('import', ['-window', target, 'PNG24:-'], { env: display.env, encoding: 'buffer', maxBuffer: 64 << 20 }, (error, stdout) =>
      error ? fail(error) : ok(stdout),
    ),
  );
}
