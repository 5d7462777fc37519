// Ink and pictures of the stage in the real host: a stroke drawn with the real pointer over a map
// shows in the PNG saved through the real dialog and in the picture read back from the X
// clipboard; a 3D module's picture is not blank; a chart's export carries the ink and is
// unchanged without it; bad capture arguments and a second capture are refused; with the
// desktop's clipboard manager running, the copied picture can still be pasted after Lumifa quit.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { launchApp, waitFor, xdotool } from './harness.mjs';
import { click, clickButton, colourCount, decodePng, exportOutcome, inFrame, rectInFrame, rendered, saveAs, saveDialog, startExport, until, visibleWindows } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;
type Rect = { x: number; y: number; width: number; height: number };
type Image = ReturnType<typeof decodePng>;

const run = promisify(execFile);
const SHOTS = '/tmp/lumifa-capture';
const BLUE = [37, 99, 235];
const RED = [225, 29, 72];

test.beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

/** Opens a module from its card and waits until its document satisfies `drawn`. */
async function open(app: App, id: string, drawn: string) {
  await rendered(app);
  await click(app, `[data-anim-id="${id}"]`);
  const frame = await waitFor(() => app.session.find(`iframe[src$="/animations/${id}/index.html"]`), `the viewer of ${id}`);
  await app.session.switchToFrame(frame);
  await waitFor(() => app.session.execute(`return document.readyState === 'complete' && (${drawn})`), `${id} to draw`, 60_000);
  await app.session.switchToFrame(null);
}

const stageRect = (app: App): Promise<Rect> =>
  app.session.execute(`const r = document.querySelector('iframe').getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`);

/** Drags the real X pointer through points of the window (page pixels: the view fills the window). */
async function drag(app: App, points: [number, number][]) {
  const window = await app.window();
  const to = (p: [number, number]) => xdotool(app.display, 'mousemove', '--window', window, String(Math.round(p[0])), String(Math.round(p[1])));
  await to(points[0]);
  await xdotool(app.display, 'mousedown', '1');
  for (let i = 1; i < points.length; i++) {
    const [a, b] = [points[i - 1], points[i]];
    for (let k = 1; k <= 8; k++) await to([a[0] + ((b[0] - a[0]) * k) / 8, a[1] + ((b[1] - a[1]) * k) / 8]);
  }
  await xdotool(app.display, 'mouseup', '1');
}

/** Turns ink on with a colour and the widest line. */
async function inkWith(app: App, colour: string) {
  await clickButton(app, '批注');
  await click(app, `[data-ink-palette] button[aria-label="${colour}"]`);
  await click(app, `[data-ink-palette] button[aria-label="线宽粗"]`);
}

const near = (a: ArrayLike<number>, b: number[], tolerance = 24) => b.every((v, i) => Math.abs(a[i] - v) <= tolerance);

/** Whether a colour shows in the square of `radius` pixels around a point of an image. */
function showsAround(image: Image, x: number, y: number, colour: number[], radius = 3) {
  for (let dy = -radius; dy <= radius; dy++)
    for (let dx = -radius; dx <= radius; dx++) {
      const i = ((Math.round(y) + dy) * image.width + Math.round(x) + dx) * 4;
      if (near(image.pixels.subarray(i, i + 3), colour)) return true;
    }
  return false;
}

const buttonText = (app: App, label: string) =>
  `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === ${JSON.stringify(label)})`;

async function clipboardPng(app: App) {
  const { stdout } = await run('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'], {
    env: app.display.env,
    encoding: 'buffer',
    maxBuffer: 64 << 20,
    timeout: 30_000,
  });
  return stdout as unknown as Buffer;
}

test('a stroke over a map is in the saved picture and in the copied one, at its place', async ({ app, home }) => {
  test.setTimeout(240_000);
  await open(app, 'xj-enterprise-map', `document.querySelectorAll('#geo path').length > 20`);
  const stage = await stageRect(app);
  await inkWith(app, '蓝色');
  const y = stage.y + stage.height * 0.55;
  const [x0, x1] = [stage.x + stage.width * 0.3, stage.x + stage.width * 0.6];
  await drag(app, [[x0, y], [x1, y]]);
  const mid = { x: (x0 + x1) / 2 - stage.x, y: y - stage.y };

  const target = join(home, 'pictures', 'map.png');
  mkdirSync(join(home, 'pictures'));
  await clickButton(app, '截图');
  await saveDialog(app, 60_000);
  await saveAs(app, target);
  await until(app, buttonText(app, '✓ 已保存'), 'the button to report the picture');
  const saved = readFileSync(target);
  writeFileSync(join(SHOTS, 'map-saved.png'), saved);
  const picture = decodePng(saved);
  expect([picture.width, picture.height]).toEqual([Math.round(stage.width), Math.round(stage.height)]);
  expect(showsAround(picture, mid.x, mid.y, BLUE)).toBe(true);
  expect(showsAround(picture, mid.x, mid.y - 40, BLUE)).toBe(false);
  expect(colourCount(picture, { x: 0, y: 0, width: picture.width, height: picture.height })).toBeGreaterThan(40);
  expect(readdirSync(join(home, 'pictures'))).toEqual(['map.png'], 'nothing but the picture is left in the folder');
  // The picture is the stage as the screen shows it, but without the palette.
  const palette: Rect = await app.session.execute(
    `const r = document.querySelector('[data-ink-palette]').getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`,
  );
  const screen = decodePng(await app.session.screenshot());
  const differs = (area: Rect) => {
    let changed = 0;
    let all = 0;
    for (let py = Math.ceil(area.y); py < area.y + area.height; py++)
      for (let px = Math.ceil(area.x); px < area.x + area.width; px++) {
        const a = (py * screen.width + px) * 4;
        const b = ((py - Math.round(stage.y)) * picture.width + px - Math.round(stage.x)) * 4;
        all++;
        if (!near(screen.pixels.subarray(a, a + 3), [...picture.pixels.subarray(b, b + 3)], 2)) changed++;
      }
    return changed / all;
  };
  expect(differs(palette)).toBeGreaterThan(0.3);
  // Between the stroke and the palette (at the foot of the stage) the two are the same.
  expect(differs({ x: stage.x, y: y + 30, width: stage.width, height: palette.y - y - 30 })).toBeLessThan(0.01);

  await clickButton(app, '复制图片');
  await until(app, buttonText(app, '✓ 已复制'), 'the button to report the copy');
  await until(app, `[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent === '已复制到剪贴板')`, 'the toast');
  const copied = await clipboardPng(app);
  writeFileSync(join(SHOTS, 'map-copied.png'), copied);
  const pasted = decodePng(copied);
  expect([pasted.width, pasted.height]).toEqual([picture.width, picture.height]);
  expect(showsAround(pasted, mid.x, mid.y, BLUE)).toBe(true);

  // Once the app has quit (its close button destroys the window) nobody offers the picture any
  // more: no clipboard manager runs here to keep it.
  await click(app, '[data-drag-region] button[aria-label="关闭"]').catch(() => {});
  expect(await app.exitStatus()).toBe(0);
  await expect(clipboardPng(app)).rejects.toThrow(/target image\/png not available/);
});

test('with a clipboard manager running, the copied picture is still there, byte for byte, once Lumifa has quit', async ({ app, home }) => {
  test.setTimeout(120_000);
  // Debian's xfce4-clipman, as an Xfce desktop runs it (its settings store is not needed here).
  const env = { ...app.display.env, HOME: home, NO_AT_BRIDGE: '1' };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const manager = spawn('xfce4-clipman', [], { env, stdio: 'ignore' });
  try {
    await waitFor(() => xdotool(app.display, 'search', '--classname', 'xfce4-clipman').then(() => true), 'the clipboard manager');
    await rendered(app);
    expect(await app.invoke('capture_stage', { x: 0, y: 0, width: 64, height: 48, copy: true })).toEqual({
      ok: true,
      value: { width: 64, height: 48 },
    });
    const copied = await clipboardPng(app);
    expect(decodePng(copied)).toMatchObject({ width: 64, height: 48 });

    await click(app, '[data-drag-region] button[aria-label="关闭"]').catch(() => {});
    // The window goes at once, while the process may stay for seconds handing the clipboard over:
    // a start meanwhile is a start of its own and shows its window.
    await waitFor(async () => (await visibleWindows(app)).length === 0, 'the window to go');
    const again = await launchApp(app.display, home);
    try {
      await rendered(again);
    } finally {
      await again.close();
    }
    expect(await app.exitStatus()).toBe(0);
    expect(Buffer.compare(await clipboardPng(app), copied)).toBe(0);
  } finally {
    manager.kill();
  }
});

test("a 3D module's picture is the drawn model, not a blank canvas, also in full screen with ink", async ({ app }) => {
  test.setTimeout(180_000);
  await open(app, 'microscope-3d', `SCENE !== null && document.querySelector('canvas#gl') !== null && document.querySelector('.nogl') === null`);
  const stage = await stageRect(app);
  const gl: Rect = await inFrame(app, 'iframe', `const r = document.querySelector('#gl').getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`);
  const copy = await app.invoke('capture_stage', { ...stage, copy: true });
  expect(copy).toEqual({ ok: true, value: { width: Math.round(stage.width), height: Math.round(stage.height) } });
  const bytes = await clipboardPng(app);
  writeFileSync(join(SHOTS, 'microscope-3d.png'), bytes);
  const picture = decodePng(bytes);
  expect(colourCount(picture, { x: gl.x, y: gl.y, width: gl.width, height: gl.height })).toBeGreaterThan(200);

  // In full screen (where the toolbar is hidden, so ink goes on with I) the picture is the whole
  // screen: the model and a stroke over it.
  await clickButton(app, '全屏');
  await until(app, `document.fullscreenElement !== null && innerWidth === screen.width`, 'full screen');
  await xdotool(app.display, 'key', 'i');
  await until(app, `document.querySelector('[data-ink-palette]') !== null`, 'the ink palette');
  await click(app, `[data-ink-palette] button[aria-label="红色"]`);
  await click(app, `[data-ink-palette] button[aria-label="线宽粗"]`);
  const screen: Rect = await app.session.execute(`return { x: 0, y: 0, width: innerWidth, height: innerHeight };`);
  const y = screen.height * 0.5;
  await drag(app, [[screen.width * 0.35, y], [screen.width * 0.65, y]]);
  expect(await app.invoke('capture_stage', { ...screen, copy: true })).toEqual({ ok: true, value: { width: 1920, height: 1080 } });
  const full = decodePng(await clipboardPng(app));
  writeFileSync(join(SHOTS, 'microscope-3d-full-screen.png'), await clipboardPng(app));
  expect(showsAround(full, screen.width / 2, y, RED)).toBe(true);
  const glFull: Rect = await inFrame(app, 'iframe', `const r = document.querySelector('#gl').getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`);
  expect(colourCount(full, { ...glFull, height: y - 20 - glFull.y })).toBeGreaterThan(200);
});

test('a chart export carries the ink over the chart; without ink it is byte for byte the same', async ({ app, home }) => {
  test.setTimeout(300_000);
  // Drawn, and its labels runtime on: from then on the viewer has the chart's axes as the box the
  // ink is kept in (a stroke drawn against the stage's box before that lands elsewhere on the chart).
  await open(app, 'fig-cutting-tool-speed', `document.querySelectorAll('#chart .scatterlayer .trace').length > 0 && document.getElementById('chart')._lfLabels === true`);
  mkdirSync(join(home, 'exports'));
  const exportButton = 'button[title^="导出为高清 PNG"]';
  const exported = async (name: string) => {
    const target = join(home, 'exports', name);
    await click(app, exportButton);
    await saveDialog(app, 60_000);
    await saveAs(app, target);
    await until(app, `document.querySelector('${exportButton}').textContent === '✓ 已导出'`, 'the export');
    await until(app, `document.querySelector('${exportButton}').textContent === '导出图片'`, 'the button to return');
    writeFileSync(join(SHOTS, name), readFileSync(target));
    return readFileSync(target);
  };
  const plain = await exported('plain.png');

  const plot: Rect = await rectInFrame(app, 'iframe', '#chart .nsewdrag');
  await inkWith(app, '红色');
  const y = plot.y + plot.height / 2;
  await drag(app, [[plot.x + plot.width * 0.2, y], [plot.x + plot.width * 0.8, y]]);
  const inked = decodePng(await exported('inked.png'));
  expect([inked.width, inked.height]).toEqual([2500, 1795]);
  let reddest = 0;
  for (let row = 175; row < 175 + 1570; row++) {
    let n = 0;
    for (let x = 0; x < inked.width; x++) if (near(inked.pixels.subarray((row * inked.width + x) * 4), RED, 30)) n++;
    reddest = Math.max(reddest, n);
  }
  expect(reddest).toBeGreaterThan(2400 * 0.4);

  await click(app, '[data-ink-palette] button:last-child');
  expect(await app.session.execute(`return document.querySelector('[data-ink-palette] button:last-child').textContent`)).toBe('清除批注');
  expect((await exported('cleared.png')).equals(plain)).toBe(true);
});

test('bad rectangles and a second capture are refused with clear texts; a cancelled save writes nothing; an open export dialog does not stop a capture', async ({ app, home }) => {
  await rendered(app);
  const view: { width: number; height: number } = await app.session.execute(`return { width: innerWidth, height: innerHeight }`);
  const cases: [Record<string, unknown>, string][] = [
    [{ x: -1, y: 0, width: 10, height: 10, copy: true }, '截图区域无效：x 和 y 不能为负数'],
    [{ x: 0, y: 0, width: 0, height: 10, copy: true }, '截图区域无效：宽度和高度必须大于 0'],
    [{ x: 0, y: 0, width: view.width + 5, height: 10, copy: true }, `截图区域无效：超出窗口的可见范围（${view.width} × ${view.height}）`],
    [{ x: 'left', y: 0, width: 10, height: 10, copy: true }, 'invalid args `x` for command `capture_stage`: invalid type: string "left", expected a number'],
    [{ x: 0, y: 0, width: 10, height: 10, copy: false }, 'invalid args `name` for command `capture_stage`: command capture_stage missing required key name'],
  ];
  for (const [args, error] of cases) expect(await app.invoke('capture_stage', args)).toEqual({ ok: false, error });

  await app.session.execute(
    `window.__capture = null;
     window.__SHELL_INTERNALS__.invoke('capture_stage', { x: 0, y: 0, width: 200, height: 100, copy: false, name: 'a 截图.png' }).then(
       (value) => { window.__capture = { resolved: value }; }, (error) => { window.__capture = { rejected: error }; });
     return true;`,
  );
  await saveDialog(app, 60_000);
  expect(await app.invoke('capture_stage', { x: 0, y: 0, width: 10, height: 10, copy: true })).toEqual({
    ok: false,
    error: '正在截图：请等上一次截图完成',
  });
  await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  expect(await waitFor(() => app.session.execute('return window.__capture'), 'the capture to end')).toEqual({ resolved: '' });
  expect(readdirSync(home, { recursive: true }).filter((f) => String(f).endsWith('.png'))).toEqual([]);
  // Afterwards the next capture runs.
  expect(await app.invoke('capture_stage', { x: 0, y: 0, width: 10, height: 10, copy: true })).toEqual({ ok: true, value: { width: 10, height: 10 } });

  // While an export's dialog is open a capture still runs and gives a picture of the whole page,
  // and the export ends on its own dialog's answer.
  await startExport(app, { name: 'chart.png', data: Buffer.from(await clipboardPng(app)).toString('base64') });
  await saveDialog(app, 60_000);
  expect(await app.invoke('capture_stage', { x: 0, y: 0, width: view.width, height: view.height, copy: true })).toEqual({
    ok: true,
    value: { width: view.width, height: view.height },
  });
  const page = decodePng(await clipboardPng(app));
  expect(colourCount(page, { x: 0, y: 0, width: page.width, height: page.height })).toBeGreaterThan(10);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  expect(await exportOutcome(app)).toEqual({ resolved: '' });
  expect(readdirSync(home, { recursive: true }).filter((f) => String(f).endsWith('.png'))).toEqual([]);
});
