// The catalogue in the real host: the title bar acts on the real window, the shortcuts take
// real key presses, preferences land in config.toml and the theme survives a restart.
import { existsSync, readFileSync } from 'node:fs';
import { test, expect } from './fixtures';
import { appFiles, launchApp, mapState, waitFor, windowWidth, xdotool } from './harness.mjs';
import { click, rendered, until, wmState } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;
type Display = App['display'];

const label = (name: string) => `[data-drag-region] button[aria-label="${name}"]`;
const has = (css: string) => `document.querySelector(${JSON.stringify(css)}) !== null`;
const page = (app: App) => app.session.execute(`return document.querySelector('main').textContent`);

/** Waits until the window manager reports (or no longer reports) a state atom. */
const wmHas = (display: Display, id: string, atom: string, present = true) =>
  waitFor(async () => (await wmState(display, id)).includes(atom) === present, `${atom} ${present ? 'set' : 'cleared'}`);

test('the title bar buttons act on the real window', async ({ app, display }) => {
  await rendered(app);
  const id = await app.window();
  await xdotool(display, 'windowactivate', '--sync', id);

  await click(app, label('置顶窗口'));
  await until(app, has(label('取消置顶')));
  await wmHas(display, id, '_NET_WM_STATE_ABOVE');
  await click(app, label('取消置顶'));
  await until(app, has(label('置顶窗口')));
  await wmHas(display, id, '_NET_WM_STATE_ABOVE', false);

  await click(app, label('最大化'));
  await until(app, has(label('还原')), 'the label "还原" after maximize');
  await wmHas(display, id, '_NET_WM_STATE_MAXIMIZED_VERT');
  await click(app, label('还原'));
  await until(app, has(label('最大化')), 'the label "最大化" after restore');
  await wmHas(display, id, '_NET_WM_STATE_MAXIMIZED_VERT', false);
  // The label changes before the page is laid out at the restored size; a click computed on the
  // maximized layout would land beside the button, on the drag region.
  await waitFor(async () => (await windowWidth(display, id)) === (await app.session.execute('return window.innerWidth')), 'the page laid out at the restored size');

  // The driver answers a click only once the window can take input again: restore it first.
  const pressed = click(app, label('最小化'));
  await waitFor(async () => (await mapState(display, id)) !== 'IsViewable', 'the window to be minimized');
  await xdotool(display, 'windowactivate', '--sync', id);
  await pressed;
  expect(await mapState(display, id)).toBe('IsViewable');

  // The window goes at once; the driver may not hear back from the click.
  await click(app, label('关闭')).catch(() => {});
  expect(await app.exitStatus()).toBe(0);
});

test('a double press on the free stretch of the title bar maximizes and relabels the button', async ({ app, display }) => {
  await rendered(app);
  const id = await app.window();
  await xdotool(display, 'windowactivate', '--sync', id);
  await xdotool(display, 'mousemove', '--window', id, '700', '18');
  await xdotool(display, 'click', '--repeat', '2', '--delay', '80', '1');
  await until(app, has(label('还原')), 'the label "还原" after a double press');
  await wmHas(display, id, '_NET_WM_STATE_MAXIMIZED_VERT');

  // A double press on the title text does nothing.
  await xdotool(display, 'mousemove', '--window', id, '24', '18');
  await xdotool(display, 'click', '--repeat', '2', '--delay', '80', '1');
  await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 500);');
  expect(await app.session.execute(`return ${has(label('还原'))};`)).toBe(true);
});

test('Ctrl+1..3, "/" and Escape from the real keyboard', async ({ app, display }) => {
  await rendered(app);
  const id = await app.window();
  await xdotool(display, 'windowactivate', '--sync', id);
  await xdotool(display, 'mousemove', '--window', id, '700', '300');

  await xdotool(display, 'key', 'ctrl+3');
  await until(app, `document.querySelector('main h1')?.textContent === '设置'`, 'the settings page');
  await xdotool(display, 'key', 'ctrl+2');
  await waitFor(async () => (await page(app)) === '未选择动画——请从目录页打开。', 'the empty viewer');
  await xdotool(display, 'key', 'ctrl+1');
  await rendered(app);

  await xdotool(display, 'key', 'slash');
  await until(app, `document.activeElement?.id === 'catalog-search'`, 'focus in the search field');
  await xdotool(display, 'type', '3D/');
  await until(app, `document.activeElement.value === '3D/'`, 'the slash typed into the field');
  await xdotool(display, 'key', 'BackSpace');
  await until(app, `document.querySelectorAll('[data-anim-id]').length === 3`, 'three cards for 3D');

  await click(app, '[data-anim-id="microscope-3d"]');
  await until(app, has('iframe[title="显微镜 3D 模型"]'), 'the viewer');
  // Escape belongs to the shell only while focus is outside the module's frame.
  await app.session.execute('document.activeElement.blur(); return true;');
  await xdotool(display, 'key', 'Escape');
  await until(app, `document.querySelectorAll('[data-anim-id]').length === 3`, 'back on the catalogue');
});

test('a star click and an opened card are written to config.toml', async ({ app, home }) => {
  const { config } = appFiles(home);
  const file = () => (existsSync(config) ? readFileSync(config, 'utf8') : '');
  await rendered(app);

  await click(app, '[data-anim-id="mse-origin-map"] button[aria-label="收藏"]');
  await waitFor(async () => file().includes('favorites = ["mse-origin-map"]'), 'the favourite in config.toml');
  await until(app, `document.querySelector('[data-anim-id]').dataset.animId === 'mse-origin-map'`, 'the favourite pinned first');
  expect(file()).toContain('recent = []');

  await click(app, '[data-anim-id="microscope-turret"]');
  await waitFor(async () => /\[\[recent\]\]\nid = "microscope-turret"\nopened_at = "\d{4}-\d\d-\d\d"/.test(file()), 'the recent in config.toml');
  await click(app, 'nav button:nth-of-type(1)');
  await until(app, `document.querySelector('[data-testid="recents"]')?.textContent === '最近观看：物镜转动演示'`, 'the recents strip');
});

test('the theme choice survives a restart', async ({ display, home }) => {
  const first = await launchApp(display, home);
  try {
    await rendered(first);
    await click(first, 'nav button:nth-of-type(4)'); // 设置
    await click(first, 'button[aria-pressed]:nth-of-type(2)'); // 深色
    await until(first, `document.documentElement.classList.contains('dark')`);
  } finally {
    await first.close();
  }

  const second = await launchApp(display, home);
  try {
    await rendered(second);
    expect(await second.session.execute(`return document.documentElement.className`)).toBe('dark');
    expect(await second.session.execute(`return localStorage.getItem('lumifa:theme') + '/' + localStorage.getItem('lumifa:theme:chosen')`)).toBe('dark/1');
  } finally {
    await second.close();
  }
});
