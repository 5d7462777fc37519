// What the window manager's frame would give the frameless window, in the real host: resize
// borders with their cursors, the icon of a build that is not installed, and the real
// always-on-top state when the desktop changes it.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { REPO } from '../support/serve.mjs';
import { launchApp, startDisplay, waitFor, xdotool } from './harness.mjs';

const run = promisify(execFile);

type Display = Awaited<ReturnType<typeof startDisplay>>;
type Box = { x: number; y: number; w: number; h: number };

async function geometry(display: Display, id: string): Promise<Box> {
  const { stdout } = await xdotool(display, 'getwindowgeometry', id);
  const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(stdout)!.map(Number);
  const [, w, h] = /Geometry: (\d+)x(\d+)/.exec(stdout)!.map(Number);
  return { x, y, w, h };
}

async function pointer(display: Display) {
  const { stdout } = await xdotool(display, 'getmouselocation');
  const [, x, y] = /x:(\d+) y:(\d+)/.exec(stdout)!.map(Number);
  return { x, y };
}

async function cursorName(display: Display): Promise<string> {
  const { stdout } = await run('python3', [join(REPO, 'tests/host/cursor.py')], { env: display.env });
  return JSON.parse(stdout).name;
}

const same = (a: Box, b: Box) => a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;

// Where to press (from the window's size), how far to drag, and how the box follows the pointer.
const DRAGS = [
  { border: 'bottom-right corner', at: (g: Box) => [g.w - 2, g.h - 2], by: [70, 40], cursor: 'se-resize', sides: { x: 0, y: 0, w: 1, h: 1 } },
  { border: 'top-left corner', at: () => [2, 2], by: [-60, -30], cursor: 'nw-resize', sides: { x: 1, y: 1, w: -1, h: -1 } },
  { border: 'top-right corner', at: (g: Box) => [g.w - 8, 1], by: [50, -30], cursor: 'ne-resize', sides: { x: 0, y: 1, w: 1, h: -1 } },
  { border: 'bottom-left corner', at: (g: Box) => [1, g.h - 10], by: [-40, 30], cursor: 'sw-resize', sides: { x: 1, y: 0, w: -1, h: 1 } },
  { border: 'right edge', at: (g: Box) => [g.w - 2, Math.round(g.h / 2)], by: [60, 30], cursor: 'e-resize', sides: { x: 0, y: 0, w: 1, h: 0 } },
];

test('the borders resize the window by the dragged amount with the matching cursor, except when maximized', async ({ app, display }) => {
  const id = await app.window();
  await xdotool(display, 'windowactivate', '--sync', id);
  const start: Box = { x: 300, y: 150, w: 1000, h: 700 };
  for (const drag of DRAGS) {
    await xdotool(display, 'windowsize', id, String(start.w), String(start.h));
    await xdotool(display, 'windowmove', id, String(start.x), String(start.y));
    await waitFor(async () => same(await geometry(display, id), start), `the window at its start box (${drag.border})`);

    const [px, py] = drag.at(start);
    await xdotool(display, 'mousemove', '--window', id, String(px), String(py));
    await waitFor(async () => (await cursorName(display)) === drag.cursor, `the ${drag.cursor} cursor on the ${drag.border}`);
    const pressed = await pointer(display);
    await xdotool(display, 'mousedown', '1');
    for (let step = 0; step < 2; step++)
      await xdotool(display, 'mousemove_relative', '--sync', '--', String(drag.by[0] / 2), String(drag.by[1] / 2));
    await xdotool(display, 'mouseup', '1');
    const released = await pointer(display);
    const dx = released.x - pressed.x;
    const dy = released.y - pressed.y;
    expect([dx, dy], drag.border).toEqual(drag.by);
    const want: Box = {
      x: start.x + drag.sides.x * dx,
      y: start.y + drag.sides.y * dy,
      w: start.w + drag.sides.w * dx,
      h: start.h + drag.sides.h * dy,
    };
    await waitFor(async () => same(await geometry(display, id), want), `the ${drag.border} drag to give ${JSON.stringify(want)}`).catch(
      async (error) => {
        throw new Error(`${error.message}; the window is at ${JSON.stringify(await geometry(display, id))}`);
      },
    );
  }

  // Just below the top border the title bar still moves the window.
  const before = await geometry(display, id);
  await xdotool(display, 'mousemove', '--window', id, '600', '8');
  expect(await cursorName(display)).not.toMatch(/resize/);
  await xdotool(display, 'mousedown', '1');
  await waitFor(async () => {
    await xdotool(display, 'mousemove_relative', '--sync', '3', '3');
    const now = await geometry(display, id);
    return now.x !== before.x || now.y !== before.y;
  }, 'the title bar to move the window');
  await xdotool(display, 'mouseup', '1');
  expect((await geometry(display, id)).w).toBe(before.w);

  // Maximized, the corner is the page's again: no resize cursor, and a drag changes nothing.
  await app.invoke('shell:window.toggle_maximize');
  await waitFor(async () => (await app.invoke('shell:window.is_maximized')).value === true, 'maximize');
  const maximized = await geometry(display, id);
  await xdotool(display, 'mousemove', '--window', id, String(maximized.w - 2), String(maximized.h - 2));
  await waitFor(async () => {
    await xdotool(display, 'mousemove_relative', '--sync', '--', '-1', '0');
    return !/resize/.test(await cursorName(display));
  }, 'the corner to show no resize cursor');
  await xdotool(display, 'mousedown', '1');
  await xdotool(display, 'mousemove_relative', '--sync', '--', '-80', '-60');
  await xdotool(display, 'mouseup', '1');
  await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 500);');
  expect(await geometry(display, id)).toEqual(maximized);
});

test('a build that is not installed still gives its window the application icon', async ({ app, display }) => {
  const id = await app.window();
  const { stdout } = await run('xprop', ['-id', id, '-len', '2000000', '_NET_WM_ICON'], { env: display.env, maxBuffer: 64 << 20 });
  const sizes = [...stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)].map(([, w, h]) => `${w}x${h}`);
  expect(sizes).toEqual(['16x16', '24x24', '32x32', '48x48', '64x64', '128x128', '256x256']);
});

test('the pin follows the window manager when a desktop shortcut pins or unpins the window', async ({ home }) => {
  // A desktop with a key that toggles "always on top" of the focused window.
  const rc = join(home, 'openbox-rc.xml');
  writeFileSync(
    rc,
    `<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard><keybind key="A-F11"><action name="ToggleAlwaysOnTop"/></keybind></keyboard>
</openbox_config>
`,
  );
  const display = await startDisplay({ openboxConfig: rc });
  const app = await launchApp(display, home);
  try {
    const id = await app.window();
    const above = async () => (await run('xprop', ['-id', id, '_NET_WM_STATE'], { env: display.env })).stdout.includes('_NET_WM_STATE_ABOVE');
    const pinButton = () =>
      app.session.execute(`return document.querySelector('button[aria-label="取消置顶"], button[aria-label="置顶窗口"]').ariaLabel`);
    await waitFor(async () => (await pinButton()) === '置顶窗口', 'the title bar');

    await xdotool(display, 'windowactivate', '--sync', id);
    await xdotool(display, 'key', '--clearmodifiers', 'alt+F11');
    await waitFor(above, 'the window manager to pin the window');
    await waitFor(async () => (await pinButton()) === '取消置顶', 'the pin button to show the pinned window');
    expect(await app.invoke('shell:window.is_always_on_top')).toEqual({ ok: true, value: true });

    // Pinned from the page, unpinned from the desktop.
    await app.session.click(await app.session.find('button[aria-label="取消置顶"]'));
    await waitFor(async () => !(await above()), 'the page to unpin the window');
    await app.session.click(await app.session.find('button[aria-label="置顶窗口"]'));
    await waitFor(above, 'the page to pin the window');
    await xdotool(display, 'windowactivate', '--sync', id);
    await xdotool(display, 'key', '--clearmodifiers', 'alt+F11');
    await waitFor(async () => !(await above()), 'the window manager to unpin the window');
    await waitFor(async () => (await pinButton()) === '置顶窗口', 'the pin button to show the unpinned window');
    expect(await app.invoke('shell:window.is_always_on_top')).toEqual({ ok: true, value: false });
  } finally {
    await app.close();
    await display.stop();
  }
});
