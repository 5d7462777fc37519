// The main window in the real host: when it appears, how it refuses to close, how it ends,
// what the origin serves and who may use the command channel.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { APP, appFiles, findWindow, homeEnv, launchApp, mapState, waitFor, xdotool } from './harness.mjs';

const run = promisify(execFile);

test('the window is mapped only once the catalogue has loaded, and has no decorations', async ({ display, home }) => {
  const child = spawn(APP, [], { env: { ...display.env, ...homeEnv(home) }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let loadedAt = 0;
  child.stdout.on('data', (chunk) => {
    output += chunk.toString();
    if (!loadedAt && output.includes('main webview finished loading')) loadedAt = Date.now();
  });
  try {
    let mappedAt = 0;
    await waitFor(async () => {
      const { stdout } = await xdotool(display, 'search', '--all', '--pid', String(child.pid), '--name', '^Lumifa · 材料演示动画$').catch(() => ({ stdout: '' }));
      const id = stdout.trim().split('\n')[0];
      if (id && (await mapState(display, id)) === 'IsViewable') mappedAt = Date.now();
      return mappedAt;
    }, 'the window to be mapped', 60_000, 10);
    await waitFor(async () => loadedAt, 'the page-load log line');
    // The line is written just before the window is shown; allow for pipe delivery only.
    expect(mappedAt).toBeGreaterThanOrEqual(loadedAt - 50);

    const id = await findWindow(display, child.pid!);
    const { stdout: frame } = await xdotool(display, 'getwindowgeometry', id);
    expect(frame).toContain('Geometry: 1400x918');
    // No frame from the window manager: the toplevel asks for no decorations at all.
    const { stdout: hints } = await run('xprop', ['-id', id, '_MOTIF_WM_HINTS'], { env: display.env });
    expect(hints).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0/);
  } finally {
    child.kill('SIGTERM');
  }
});

test('Alt+F4 leaves the window open and delivers one close-requested event', async ({ app, display }) => {
  await app.session.execute(`
    window.__closeEvents = [];
    window.__SHELL_INTERNALS__.event.listen('close-requested', (e) => window.__closeEvents.push(e.payload));`);
  const id = await app.window();
  await xdotool(display, 'windowactivate', '--sync', id);
  await xdotool(display, 'key', '--clearmodifiers', 'alt+F4');
  await waitFor(() => app.session.execute('return window.__closeEvents.length > 0'), 'close-requested');
  // A second event would arrive within the same dispatch; a few frames later there is still one.
  await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 300);');
  expect(await app.session.execute('return window.__closeEvents')).toEqual([null]);
  expect(await mapState(display, id)).toBe('IsViewable');
});

test('destroy from the page ends the process with status 0', async ({ app }) => {
  // The window may be gone before the driver hears back from the script: its answer is ignored.
  await app.session.execute('window.__SHELL_INTERNALS__.window.destroy(); return true;').catch(() => {});
  expect(await app.exitStatus()).toBe(0);
});

test('the origin answers every path from the table, with the policy on every document', async ({ app }) => {
  const results = await app.session.executeAsync(`
    const done = arguments[0];
    const get = async (path) => {
      const r = await fetch(path);
      return { path, status: r.status, type: r.headers.get('content-type'),
               csp: r.headers.get('content-security-policy'), body: await r.text() };
    };
    Promise.all(['/index.html', '/index', '/animations/geologic-24-hour-clock', '/no/such/file',
                 '/animations/no-such-module/index.html', '/..%2f..%2fetc%2fpasswd', '/index.html%00',
                 '/' + 'x'.repeat(60000), '/lumifa.svg'].map(get)).then(done, (e) => done(String(e)));`);
  const byPath = Object.fromEntries(results.map((r: { path: string }) => [r.path, r]));
  const catalogue = byPath['/index.html'].body;
  expect(catalogue).toContain('<div id="root"></div>');
  for (const path of ['/index', '/no/such/file', '/animations/no-such-module/index.html', '/..%2f..%2fetc%2fpasswd', '/index.html%00', '/' + 'x'.repeat(60000)]) {
    expect(byPath[path].body, path).toBe(catalogue);
  }
  expect(byPath['/animations/geologic-24-hour-clock'].body).toContain('lang="zh-CN"');
  for (const r of results) {
    expect(r.status, r.path).toBe(200);
    if (r.type.startsWith('text/html')) expect(r.csp, r.path).toContain("default-src 'self'");
  }
  expect(byPath['/lumifa.svg']).toMatchObject({ type: 'image/svg+xml', csp: null });
});

test('only the top document\'s bridge reaches the host: no page world holds the message handler', async ({ app, display }) => {
  const id = await app.window();
  const outcome = await app.session.executeAsync(`
    const done = arguments[0];
    const frame = document.createElement('iframe');
    frame.src = '/animations/_template/figure-template.html';
    frame.onload = async () => {
      const w = frame.contentWindow;
      // A call handed over the way the page's bridge does it, but in the frame's own document.
      const forged = new Promise((resolve) => {
        w.document.addEventListener('lumifa-bridge:reply', () => resolve('answered'));
        w.document.dispatchEvent(new w.CustomEvent('lumifa-bridge:call', { detail: JSON.stringify({ id: 1, cmd: 'shell:window.destroy', args: {} }) }));
        setTimeout(() => resolve('no answer'), 1000);
      });
      done({
        frameHasBridge: '__SHELL_INTERNALS__' in w,
        frameHandler: typeof w.webkit?.messageHandlers?.lumifa,
        topHandler: typeof window.webkit?.messageHandlers?.lumifa,
        forged: await forged,
        unknown: await window.__SHELL_INTERNALS__.invoke('no_such_command').catch((e) => e),
      });
    };
    document.body.append(frame);`);
  expect(outcome).toEqual({
    frameHasBridge: false,
    frameHandler: 'undefined',
    topHandler: 'undefined',
    forged: 'no answer',
    unknown: 'Command no_such_command not found',
  });
  expect(await mapState(display, id)).toBe('IsViewable');
});

test('the main view never leaves the origin and opens no windows', async ({ app }) => {
  const opened = await app.session.execute(`
    const w = window.open('https://example.com/', '_blank');
    location.href = 'https://example.com/';
    setTimeout(() => { location.href = 'file:///etc/passwd'; }, 100);
    return w === null;`);
  expect(opened).toBe(true);
  await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 500);');
  expect(await app.session.execute('return location.href')).toBe('lumifa://localhost/index.html');
});

test('the drag region moves the window and a double press toggles maximize', async ({ app, display }) => {
  await app.session.execute(`
    const bar = document.createElement('div');
    bar.setAttribute('data-drag-region', 'true');
    bar.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:36px;z-index:99;background:#ccc';
    const button = document.createElement('button');
    button.textContent = 'x';
    button.style.cssText = 'position:absolute;right:0;top:0;width:40px;height:36px';
    bar.append(button);
    document.body.append(bar);`);
  const id = await app.window();
  const position = async () => {
    const { stdout } = await xdotool(display, 'getwindowgeometry', id);
    const [, x, y] = /Position: (\d+),(\d+)/.exec(stdout)!.map(Number);
    return { x, y };
  };
  const isMaximized = () => app.invoke('shell:window.is_maximized').then((r: { value: boolean }) => r.value);
  await xdotool(display, 'windowactivate', '--sync', id);

  await xdotool(display, 'mousemove', '--window', id, '100', '18');
  const pointer = async () => {
    const { stdout } = await xdotool(display, 'getmouselocation');
    const [, x, y] = /x:(\d+) y:(\d+)/.exec(stdout)!.map(Number);
    return { x, y };
  };
  const start = await position();
  const pressed = await pointer();
  await xdotool(display, 'mousedown', '1');
  // The move starts once the page's request has reached the host: nudge the pointer until the
  // window follows.
  await waitFor(async () => {
    await xdotool(display, 'mousemove_relative', '--sync', '2', '2');
    const now = await position();
    return now.x !== start.x || now.y !== start.y;
  }, 'the window manager to take the move');
  // Up and to the right: openbox keeps the window inside the screen, and its bottom edge is
  // already at the screen's bottom.
  await xdotool(display, 'mousemove_relative', '--sync', '--', '60', '-20');
  await xdotool(display, 'mousemove_relative', '--sync', '--', '60', '-20');
  await xdotool(display, 'mouseup', '1');
  const released = await pointer();
  await waitFor(async () => {
    const now = await position();
    return now.x - start.x === released.x - pressed.x && now.y - start.y === released.y - pressed.y;
  }, 'the window to follow the pointer');

  // A press on the button inside the bar neither moves nor maximizes.
  await xdotool(display, 'mousemove', '--window', id, '380', '18');
  await xdotool(display, 'click', '--repeat', '2', '--delay', '80', '1');
  await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 500);');
  expect(await isMaximized()).toBe(false);

  await xdotool(display, 'mousemove', '--window', id, '100', '18');
  await xdotool(display, 'click', '--repeat', '2', '--delay', '80', '1');
  await waitFor(isMaximized, 'maximize after a double press');
});

test('full screen of a page element becomes full screen of the window', async ({ app, display }) => {
  await app.session.execute(`
    const b = document.createElement('button');
    b.id = 'go-full';
    b.style.cssText = 'position:fixed;left:10px;top:60px;z-index:99';
    b.textContent = 'full';
    b.onclick = () => document.documentElement.requestFullscreen();
    document.body.append(b);`);
  const id = await app.window();
  const fullScreen = async () => {
    const { stdout } = await run('xprop', ['-id', id, '_NET_WM_STATE'], { env: display.env });
    return stdout.includes('_NET_WM_STATE_FULLSCREEN');
  };
  await app.session.click(await app.session.find('#go-full'));
  await waitFor(fullScreen, 'the window to enter full screen');
  await app.session.execute('document.exitFullscreen(); return true;');
  await waitFor(async () => !(await fullScreen()), 'the window to leave full screen');
});

test('web links that leave the app go to the system handler, other links do not navigate away', async ({ display, home }) => {
  // A desktop handler for https links that records what it was asked to open.
  const opened = join(home, 'opened.txt');
  mkdirSync(join(home, '.local/share/applications'), { recursive: true });
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(
    join(home, '.local/share/applications/lumifa-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=opener\nExec=sh -c 'echo "$1" >> ${opened}' opener %u\nMimeType=x-scheme-handler/https;\n`,
  );
  writeFileSync(join(home, '.config/mimeapps.list'), '[Default Applications]\nx-scheme-handler/https=lumifa-test-opener.desktop\n');
  const app = await launchApp(display, home);
  try {
    await app.session.execute(`
      for (const [id, target] of [['blank', '_blank'], ['same', '']]) {
        const a = document.createElement('a');
        a.id = id;
        a.href = 'https://example.com/' + id;
        if (target) a.target = target;
        a.textContent = id;
        a.style.cssText = 'position:fixed;left:10px;top:' + (id === 'blank' ? 60 : 90) + 'px;z-index:99';
        document.body.append(a);
      }`);
    await app.session.click(await app.session.find('#blank'));
    await waitFor(async () => existsSync(opened) && readFileSync(opened, 'utf8').includes('https://example.com/blank'), 'the system handler');
    await app.session.click(await app.session.find('#same'));
    await app.session.executeAsync('const done = arguments[0]; setTimeout(done, 500);');
    expect(await app.session.execute('return location.href')).toBe('lumifa://localhost/index.html');
    expect(readFileSync(opened, 'utf8').trim().split('\n')).toEqual(['https://example.com/blank']);
  } finally {
    await app.close();
  }
});

// Without a GPU the engine would read every frame of the window back through the software
// rasteriser; the app has it present frames through shared memory, unless the user chose.
test.describe('how frames reach the screen', () => {
  const webProcessEnv = async (app: Awaited<ReturnType<typeof launchApp>>) => {
    const pid = await waitFor(async () => (await run('pgrep', ['-P', String(app.pid), '-f', 'WebKitWebProcess'])).stdout.trim().split('\n')[0], 'the web process');
    return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
  };
  for (const [name, preset, expected] of [
    ['chosen by the app', undefined, /^frames: shared memory, the DMA-BUF renderer is off/m],
    ['left as the user set it', '0', /^frames: WEBKIT_DISABLE_DMABUF_RENDERER=0 as set in the environment/m],
  ] as const) {
    test(name, async ({ display, home }) => {
      const app = await launchApp(display, home, preset === undefined ? {} : { WEBKIT_DISABLE_DMABUF_RENDERER: preset });
      try {
        const log = await waitFor(async () => {
          const text = readFileSync(appFiles(home).log, 'utf8');
          return /GL renderer: .*\n.*frames: /.test(text) && text;
        }, 'the renderer lines of the log');
        const renderer = /GL renderer: (.*)/.exec(log)![1];
        test.skip(preset === undefined && !/none|llvmpipe|softpipe|swiftshader|software/i.test(renderer), `this machine has a GPU (${renderer})`);
        expect(log.replace(/^.*?\] /gm, '')).toMatch(expected);
        expect(await webProcessEnv(app)).toContain(`WEBKIT_DISABLE_DMABUF_RENDERER=${preset ?? '1'}`);
      } finally {
        await app.close();
      }
    });
  }
});
