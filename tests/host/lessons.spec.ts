// Lessons and presenting in the real host: a lesson of a chart, a map and a 3D module built in the
// UI, presented full screen and moved through with real key presses sent to the window while the
// focus is inside the module's frame, blanked and left with Esc; recents and lessons.toml after
// it, the lesson after a restart, and a lesson file exported and imported through the real dialogs.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { appFiles, launchApp, waitFor, xdotool } from './harness.mjs';
import { click, clickButton, rectInFrame, rendered, saveAs, saveDialog, until, untilInFrame, visibleWindows, wmState } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

// Screenshots for a person to look at; kept out of the repository.
const SHOTS = '/tmp/lumifa-lessons';

const CHART = 'fig-cutting-tool-speed';
const MAP = 'mse-origin-map';
const GL = 'microscope-3d';
// What each module's document has once it has drawn, evaluated inside the shown frame.
const DRAWN: Record<string, string> = {
  [CHART]: `document.querySelectorAll('#chart .scatterlayer .trace').length > 0`,
  [MAP]: `document.querySelectorAll('#geo path').length > 20`,
  [GL]: `SCENE !== null && document.querySelector('canvas#gl') !== null`,
};

const lessonsFile = (home: string) => join(home, '.lumifa_app/lessons.toml');
const strip = (app: App) => until(app, `document.querySelector('[data-testid="present-strip"] span')?.textContent`, 'the strip');

/** Saves a screenshot once every picture of the page has been decoded and no transition runs. */
async function shot(app: App, name: string) {
  await until(app, `[...document.images].every((img) => img.complete) && document.getAnimations().every((a) => a.playState !== 'running')`, 'a settled page');
  writeFileSync(join(SHOTS, `${name}.png`), await app.session.screenshot());
}

/** Waits until the shown frame holds `id` and its module has drawn. */
async function shownAndDrawn(app: App, id: string) {
  await until(app, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${id}'`, `${id} shown`);
  const frame = await app.session.find('iframe[data-shown="true"]');
  await app.session.switchToFrame(frame);
  try {
    await waitFor(() => app.session.execute(`return ${DRAWN[id]};`), `${id} drawn`);
  } finally {
    await app.session.switchToFrame(null);
  }
}

/** Clicks into the middle of the stage with the real pointer, so the focus is inside the module's frame. */
async function focusModule(app: App) {
  const win = await app.window();
  await xdotool(app.display, 'mousemove', '--window', win, '960', '450');
  await xdotool(app.display, 'click', '1');
  await until(app, `document.activeElement?.tagName === 'IFRAME' && document.activeElement.dataset.shown === 'true'`, 'the focus in the module frame');
}

const press = (app: App, key: string) => xdotool(app.display, 'key', '--clearmodifiers', key);

/** Adds a module to a lesson through its catalogue card's 加入课堂 menu. */
async function addFromCard(app: App, id: string, item: string) {
  await click(app, `[data-anim-id="${id}"] button[aria-label="加入课堂"]`);
  await until(app, `document.querySelector('[role="menu"]') !== null`, 'the menu');
  const entry = await app.session.execute(
    `return [...document.querySelectorAll('[role="menuitem"]')].find((b) => b.textContent.startsWith(arguments[0])) ?? null;`,
    item,
  );
  await app.session.click(Object.values(entry)[0]);
  await until(app, `[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.startsWith('已加入「新课堂」'))`, 'the confirmation');
}

test.beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

test('a lesson built in the UI is presented with real key presses, survives a restart and travels as a file', async ({ display, home }) => {
  test.setTimeout(600_000);
  const first = await launchApp(display, home);
  try {
    await rendered(first);
    await addFromCard(first, CHART, '新建课堂…');
    await addFromCard(first, MAP, '新课堂');
    await addFromCard(first, GL, '新课堂');
    await clickButton(first, '课堂');
    await until(first, `document.querySelector('[data-lesson="新课堂"]')?.textContent.includes('3 个动画')`, 'the lesson row');
    await shot(first, 'lessons-light');
    await click(first, '[data-lesson="新课堂"] button:nth-of-type(2)'); // 编辑
    await until(first, `document.querySelectorAll('[data-module-row]').length === 3`, 'the editor');
    await shot(first, 'editor-light');
    await clickButton(first, '返回课堂列表');

    // Presenting: the window goes full screen.
    await clickButton(first, '开始授课');
    const win = await first.window();
    await waitFor(async () => (await wmState(display, win)).includes('_NET_WM_STATE_FULLSCREEN'), 'full screen');
    await shownAndDrawn(first, CHART);
    expect(await strip(first)).toBe('1 / 3 · 切削刀具材料切削速度趋势');
    await until(first, `document.querySelector('iframe[data-shown="false"]')?.dataset.animId === '${MAP}'`, 'the map loaded ahead');
    await xdotool(display, 'mousemove', '--window', win, '900', '600', 'mousemove', '--window', win, '960', '640');
    await until(first, `document.querySelector('[data-testid="present-strip"]').dataset.shown === 'true'`, 'the strip');
    await shot(first, 'presenting-strip');

    await focusModule(first);
    await press(first, 'Next');
    await shownAndDrawn(first, MAP);
    expect(await strip(first)).toBe('2 / 3 · 材料科学与工程生源地图');

    await focusModule(first);
    await press(first, 'Right');
    await shownAndDrawn(first, GL);
    expect(await strip(first)).toBe('3 / 3 · 显微镜 3D 模型');

    // Inside the 3D canvas: blank to black and back, then one back.
    await focusModule(first);
    await press(first, 'b');
    await until(first, `document.querySelector('[data-testid="present-blank"]')?.dataset.screen === 'black'`, 'the black screen');
    await press(first, 'period');
    await until(first, `document.querySelector('[data-testid="present-blank"]') === null`, 'the screen back');
    await press(first, 'Prior');
    await until(first, `document.querySelector('iframe[data-shown="true"]')?.dataset.animId === '${MAP}'`, 'the map again');

    await press(first, 'Escape');
    await until(first, `document.querySelector('[data-testid="presenter"]') === null`, 'presenting to end');
    await waitFor(async () => !(await wmState(display, win)).includes('_NET_WM_STATE_FULLSCREEN'), 'the window restored');
    await until(first, `document.querySelector('[data-lesson="新课堂"]') !== null`, 'the lessons page again');

    // Every shown module counts as opened; the lesson is in lessons.toml.
    const prefs = await first.invoke('prefs_get');
    expect(prefs.value.recents.slice(0, 3)).toEqual([MAP, GL, CHART]);
    expect(readFileSync(appFiles(home).config, 'utf8')).toContain(`id = "${GL}"`);
    expect(readFileSync(lessonsFile(home), 'utf8')).toBe(
      `version = 2\n\n[[lesson]]\nname = "新课堂"\nmodules = [\n    "${CHART}",\n    "${MAP}",\n    "${GL}",\n]\n`,
    );
  } finally {
    await first.close();
  }

  const second = await launchApp(display, home);
  try {
    await rendered(second);
    // Right after the start, with real keys: Shift+F5 resumes where the last show ended, F5 starts afresh.
    await press(second, 'shift+F5');
    await shownAndDrawn(second, MAP);
    expect(await strip(second)).toBe('2 / 3 · 材料科学与工程生源地图');
    await press(second, 'Escape');
    await until(second, `document.querySelector('[data-testid="presenter"]') === null`, 'presenting to end');
    await press(second, 'F5');
    await shownAndDrawn(second, CHART);
    await press(second, 'Escape');
    await until(second, `document.querySelector('[data-testid="presenter"]') === null`, 'presenting to end');
    await clickButton(second, '课堂');
    await until(second, `document.querySelector('[data-lesson="新课堂"]')?.textContent.includes('3 个动画')`, 'the lesson after a restart');

    // Export through the save dialog, delete, import through the open dialog.
    // An ASCII path: xdotool cannot type every CJK character.
    const file = join(home, 'shared.lumifa-lesson');
    await click(second, '[data-lesson="新课堂"] button:nth-of-type(5)'); // 导出
    const title = async (dialog: string) => (await xdotool(display, 'getwindowname', dialog)).stdout.trim();
    expect(await title(await saveDialog(second))).toBe('导出课堂');
    await saveAs(second, file);
    await waitFor(async () => existsSync(file), 'the lesson file');
    expect(JSON.parse(readFileSync(file, 'utf8'))).toEqual({ format: 'lumifa-lesson', version: 2, name: '新课堂', modules: [CHART, MAP, GL] });

    await click(second, '[data-lesson="新课堂"] button:nth-of-type(8)'); // 删除, after 导出为幻灯片 and 导出讲义
    await until(second, `document.querySelector('[data-lesson]') === null`, 'the lesson deleted');
    await clickButton(second, '导入');
    expect(await title(await saveDialog(second))).toBe('导入课堂'); // the open dialog: the app's other visible window
    await xdotool(display, 'key', '--clearmodifiers', 'ctrl+l');
    await xdotool(display, 'type', '--delay', '10', file);
    // The chooser may take the first Return for its completion; press it until the dialog is gone.
    const main = await second.window();
    await waitFor(async () => {
      if ((await visibleWindows(second)).every((w) => w === main)) return true;
      await xdotool(display, 'key', '--clearmodifiers', 'Return');
      return false;
    }, 'the open dialog to close', 30_000, 1000);
    await until(second, `document.querySelector('[data-lesson="新课堂"]')?.textContent.includes('3 个动画')`, 'the imported lesson');
    await until(second, `[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent === '已导入「新课堂」')`, 'the import toast');

    await clickButton(second, '设置');
    await clickButton(second, '深色');
    await clickButton(second, '课堂');
    await until(second, `document.documentElement.classList.contains('dark') && document.querySelector('[data-lesson]') !== null`, 'the dark lessons page');
    await shot(second, 'lessons-dark');
  } finally {
    await second.close();
  }
});

test('a damaged lessons.toml loads as no lessons, stays as it is and is kept aside by the first save', async ({ display, home }) => {
  const file = lessonsFile(home);
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  const damaged = Buffer.from('version = 1\n\n[[lesson]]\nname = "\xc0\xaf第一课"\nmodules = []\n', 'latin1');
  writeFileSync(file, damaged);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    await clickButton(app, '课堂');
    await until(app, `document.body.textContent.includes('还没有课堂')`, 'the empty state');
    expect(readFileSync(file).equals(damaged), 'loading leaves the file alone').toBe(true);
    expect(readFileSync(appFiles(home).log, 'utf8')).toMatch(/\[WARN\] lessons file .*lessons\.toml is damaged \(not valid UTF-8/);

    await clickButton(app, '新建课堂');
    const saved = 'version = 2\n\n[[lesson]]\nname = "新课堂"\nmodules = []\n';
    await waitFor(async () => readFileSync(file, 'utf8') === saved, 'the new lesson saved');
    const kept = `${file}.damaged-${new Date().toISOString().slice(0, 10)}`;
    expect(readFileSync(kept).equals(damaged), 'the damaged file kept aside').toBe(true);
  } finally {
    await app.close();
  }
});

// State k of the saves below: 1 to 100 lessons of 50 modules, so a save takes a while to write.
// The page runs this same function: its source goes into the script the driver runs there.
const savedState = (k: number, ids: string[]) =>
  Array.from({ length: 1 + (k % 100) }, (_, j) => ({ name: `保存 ${k} · ${j}`, modules: Array.from({ length: 50 }, (_, m) => ids[(k + j + m) % ids.length]) }));
const IDS = [CHART, MAP, GL, 'materials-tetrahedron', 'microscope-turret'];

test('kill -9 during saves of lessons: lessons.toml is always one whole list, never older than the last acknowledged save', async ({ display, home }) => {
  test.setTimeout(300_000);
  const rounds: string[] = [];
  for (const killAfter of [5, 30, 90]) {
    const app = await launchApp(display, home);
    let acked = 0;
    try {
      await app.session.execute(
        `const state = ${savedState.toString()};
         const ids = arguments[0];
         window.__saves = { acked: 0 };
         (async () => {
           for (let k = 1; ; k++) {
             await window.__SHELL_INTERNALS__.invoke('lessons_save', { lessons: state(k, ids) });
             window.__saves.acked = k;
           }
         })();
         return true;`,
        IDS,
      );
      acked = await waitFor(async () => {
        const n = await app.session.execute('return window.__saves.acked');
        return n >= killAfter && n;
      }, 'the saves to get going');
      process.kill(app.pid, 'SIGKILL');
      expect(await app.exitStatus()).toBe(137);
    } finally {
      await app.close();
    }

    const restarted = await launchApp(display, home);
    try {
      const { value } = await restarted.invoke('lessons_get');
      const k = Number(/^保存 (\d+) ·/.exec(value[0]?.name ?? '')?.[1]);
      expect(value, `lessons.toml after a kill at ≥ ${acked} saves`).toEqual(savedState(k, IDS));
      expect(k).toBeGreaterThanOrEqual(acked);
      rounds.push(`killed at ≥ ${acked} acknowledged saves, the file holds save ${k}`);
    } finally {
      await restarted.close();
    }
    expect(readdirSync(join(home, '.lumifa_app')).filter((f) => f.includes('damaged'))).toEqual([]);
  }
  test.info().annotations.push({ type: 'kill -9 rounds', description: rounds.join('; ') });
});

test("Esc ends the show after the module's own full screen was used and the show paged away and back", async ({ display, home }) => {
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(lessonsFile(home), `version = 1\n\n[[lesson]]\nname = "课"\nmodules = ["${CHART}", "${MAP}", "${GL}"]\n`);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    await until(app, 'document.hasFocus()', 'the window to have the focus');
    await press(app, 'F5');
    await shownAndDrawn(app, CHART);
    const win = await app.window();
    // The chart's own 全屏 button, clicked with the real pointer.
    const shownFrame = 'iframe[data-shown="true"]';
    const button = await rectInFrame(app, shownFrame, '#bFs');
    const [x, y] = [Math.round(button.x + button.width / 2), Math.round(button.y + button.height / 2)];
    await xdotool(display, 'mousemove', '--window', win, String(x), String(y));
    await xdotool(display, 'click', '1');
    await untilInFrame(app, shownFrame, `document.getElementById('bFs').textContent === '退出全屏'`, "the module's full screen");
    await press(app, 'Next');
    await shownAndDrawn(app, MAP);
    await press(app, 'Prior');
    await shownAndDrawn(app, CHART);
    await press(app, 'Escape');
    await until(app, `document.querySelector('[data-testid="presenter"]') === null`, 'Esc to end the show', 10_000);
    await waitFor(async () => !(await wmState(display, win)).includes('_NET_WM_STATE_FULLSCREEN'), 'the window restored');
  } finally {
    await app.close();
  }
});
