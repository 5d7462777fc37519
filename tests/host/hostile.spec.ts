// The real host against a hostile page and damaged files: requests the channel must refuse at
// once, arguments the engine cannot send, a page that leaves the origin, hangs or keeps
// crashing, a damaged config.toml, a second start of the app and another local user at its
// single-instance endpoint, and exports that must not queue.
import { execFile, spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { APP, appFiles, findWindow, homeEnv, launchApp, makeHome, removeHome, waitFor, xdotool } from './harness.mjs';
import { exportOutcome, rendered, saveAs, saveDialog, startExport, visibleWindows } from './ui.mjs';

const run = promisify(execFile);

/** RSS in MiB of the app's process and every process it started (the engine's processes). */
function processTreeMiB(pid: number) {
  let kib = 0;
  for (const pending = [pid]; pending.length > 0; ) {
    const p = pending.pop();
    try {
      kib += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0);
      for (const task of readdirSync(`/proc/${p}/task`))
        pending.push(...readFileSync(`/proc/${p}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
    } catch {
      // ended meanwhile
    }
  }
  return kib / 1024;
}

/** Runs `script` in the page (an async function body) and returns what it resolves with. */
const inPage = (app: Awaited<ReturnType<typeof launchApp>>, script: string) =>
  app.session.executeAsync(`const done = arguments[arguments.length - 1]; (async () => { ${script} })().then(done, (e) => done({ thrown: String(e) }));`);

test('requests outside the channel bounds and arguments that are not data are refused at once, and the page lives on', async ({ app }) => {
  await rendered(app);
  await app.session.execute('window.__marker = 1; return true');
  const outcomes = await inPage(
    app,
    `const call = (args) => window.__SHELL_INTERNALS__.invoke('prefs_get', args).then((v) => ({ ok: v }), (e) => ({ error: e }));
     const nest = (n) => { let v = 1; for (let i = 0; i < n; i++) v = [v]; return v; };
     // Every reply under the call's id (or every reply at all, for a call without one).
     const raw = (detail, id) => new Promise((resolve) => {
       const seen = [];
       const listener = (e) => { const r = JSON.parse(e.detail); if (id === undefined || r.id === id) seen.push(r.reply); };
       document.addEventListener('lumifa-bridge:reply', listener);
       document.dispatchEvent(new CustomEvent('lumifa-bridge:call', { detail }));
       setTimeout(() => { document.removeEventListener('lumifa-bridge:reply', listener); resolve(seen); }, 2000);
     });
     return {
       fn: await call({ f() {} }),
       symbol: await call({ s: Symbol('x') }),
       getter: await call({ get g() { throw new Error('no'); } }),
       bytes: await call({ data: new Uint8Array(8) }),
       nestedBytes: await call({ list: [new Uint8Array(8)] }),
       otherTyped: await call({ data: new Uint16Array(8) }),
       buffer: await call({ data: new ArrayBuffer(8) }),
       deep35k: await call({ v: nest(35000) }),
       deep40k: await call({ v: nest(40000) }),
       plain: await call({ list: [1, 'a', null, { b: true }] }),
       huge: await window.__SHELL_INTERNALS__.invoke('export_png', { name: 'a.png', data: 'A'.repeat(128 * 1024 * 1024 + 4) }).catch((e) => e),
       hugeBytes: await window.__SHELL_INTERNALS__.invoke('export_png', { name: 'a.png', data: new Uint8Array(128 * 1024 * 1024 + 4) }).catch((e) => e),
       // Only the bridge's own script world holds the host's message handler.
       handler: typeof window.webkit?.messageHandlers?.lumifa,
       // Calls posted straight to the bridge, past the page's own checks: each one is answered
       // under its id, whatever the text is.
       notJson: await raw('{"id":"raw-1","cmd":"prefs_get","args":{', 'raw-1'),
       deep100k: await raw('{"id":"raw-2","cmd":"prefs_get","args":' + '['.repeat(100000) + ']'.repeat(100000) + '}', 'raw-2'),
       numberId: await raw('{"id":7,"cmd":"cmd_get_app_info"}', 7),
       noCmd: await raw('{"id":"raw-3"}', 'raw-3'),
       noId: await raw('{"cmd":"shell:window.minimize"}'),
       garbage: await raw('garbage'),
     };`,
  );
  const notData = { error: 'invalid args: only objects, arrays, strings, numbers, booleans and null can be sent' };
  expect(outcomes).toEqual({
    fn: notData,
    symbol: notData,
    getter: notData,
    bytes: { ok: { favorites: [], recents: [] } },
    nestedBytes: notData,
    otherTyped: notData,
    buffer: notData,
    deep35k: { error: 'invalid args: nested deeper than 32 levels' },
    deep40k: { error: 'invalid args: nested deeper than 32 levels' },
    plain: { ok: { favorites: [], recents: [] } },
    huge: 'request too large: more than 134217728 characters',
    hugeBytes: 'request too large: more than 134217728 characters',
    handler: 'undefined',
    notJson: [{ ok: false, error: expect.stringMatching(/^invalid request: SyntaxError/) }],
    deep100k: [{ ok: false, error: 'invalid request: nested deeper than 32 levels' }],
    numberId: [{ ok: true, value: expect.objectContaining({ name: 'Lumifa' }) }],
    noCmd: [{ ok: false, error: 'invalid request' }],
    noId: [], // nothing runs for a call nobody could be answered…
    garbage: [],
  });
  // …and the log says so, once for each.
  const unanswerable = /\[lumifa_app_lib::shell\]\[WARN\] a request from the page could not be read: invalid request$/gm;
  expect(app.output.match(unanswerable)?.length).toBe(3); // noCmd, noId, garbage
  expect(await app.session.execute('return window.__marker')).toBe(1); // the same page: its web process survived
  expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true, value: { name: 'Lumifa' } });
});

// Only the catalogue's own document may be the top one: anything else there (an empty document,
// a module document, a picture) would leave the window without its title bar and keys.
for (const target of ['about:blank', 'about:srcdoc', '/animations/fig-cutting-tool-speed/index.html', '/lumifa.svg']) {
  test(`a page that sends the top document to ${target} gets the catalogue back, with its bridge`, async ({ app }) => {
    await rendered(app);
    // The marker tells the old catalogue from the new one.
    await app.session.execute(`window.__before = true; location.href = '${target}'; return true`).catch(() => {});
    await waitFor(
      async () =>
        (await app.session.execute(
          `return !window.__before && location.href === 'lumifa://localhost/index.html' && document.querySelectorAll('[data-anim-id]').length === 16`,
        )) === true,
      'the catalogue to come back',
    );
    expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true });
  });
}

test('a hung page: Alt+F4 asks "页面无响应", and 退出 ends the app with status 0; the next start is clean', async ({ display, home }) => {
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    const main = await app.window();
    await app.session.execute('setTimeout(() => { for (;;) {} }, 200); return true');
    await new Promise((r) => setTimeout(r, 500)); // the loop has started
    await xdotool(display, 'windowactivate', '--sync', main);
    await xdotool(display, 'key', '--clearmodifiers', 'alt+F4');
    const question = await saveDialog(app, 30_000);
    expect((await run('xprop', ['-id', question, 'WM_TRANSIENT_FOR'], { env: display.env })).stdout).toContain('window id');
    await xdotool(display, 'key', '--clearmodifiers', 'Tab');
    await xdotool(display, 'key', '--clearmodifiers', 'Return');
    expect(await app.exitStatus()).toBe(0);
  } finally {
    await app.close();
  }
  expect(app.output).toContain('[lumifa_app_lib::shell][WARN] the page does not answer; asking whether to quit');
  const again = await launchApp(display, home);
  try {
    await rendered(again);
  } finally {
    await again.close();
  }
});

test('a web process killed again and again: reloads back off, and the third death in a minute asks "页面多次崩溃"', async ({ app }) => {
  test.setTimeout(180_000);
  await rendered(app);
  const webProcess = async () => (await run('pgrep', ['-P', String(app.pid), 'WebKitWebProces']).catch(() => ({ stdout: '' }))).stdout.trim();
  const loads = () => app.output.split('main webview finished loading').length - 1;
  for (let death = 1; death <= 3; death++) {
    const pid = await waitFor(webProcess, 'a web process');
    process.kill(Number(pid), 'SIGKILL');
    await waitFor(async () => app.output.split('the web process crashed').length - 1 === death, `death ${death} in the log`);
    if (death < 3) await waitFor(async () => loads() === death + 1, `reload ${death}`);
  }
  expect(app.output).toContain('[lumifa_app_lib::shell][WARN] the page crashed 3 times within a minute; asking before reloading it');
  const question = await saveDialog(app, 30_000);
  expect(loads()).toBe(3); // no reload without the user's word
  await xdotool(app.display, 'windowactivate', '--sync', question);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return'); // 重新加载, the default
  await waitFor(async () => loads() === 4, 'the reload the user asked for');
  await waitFor(async () => (await visibleWindows(app)).length === 1, 'the question to close');
});

test('a damaged config.toml is kept aside at the first save, and the log says where', async ({ display, home }) => {
  const { config, log } = appFiles(home);
  mkdirSync(join(home, '.lumifa_app'));
  const damaged = Buffer.from('favorites = ["microscope-3d", "mse-origin-map"\nrecent = []\n'); // the closing bracket lost
  writeFileSync(config, damaged);
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    expect(await app.invoke('fav_toggle', { id: 'microscope-turret' })).toEqual({ ok: true, value: ['microscope-turret'] });
    const aside = join(home, '.lumifa_app', `config.toml.damaged-${new Date().toISOString().slice(0, 10)}`);
    expect(readFileSync(aside).equals(damaged)).toBe(true);
    expect(readFileSync(config, 'utf8')).toBe('favorites = ["microscope-turret"]\nrecent = []\n');
    await waitFor(async () => readFileSync(log, 'utf8').includes(`[lumifa_app_lib::app_config][WARN] config ${config} could not be loaded; kept it as ${aside}`), 'the log line');
    await app.invoke('fav_toggle', { id: 'microscope-3d' });
    expect(readdirSync(join(home, '.lumifa_app')).sort()).toEqual(['config.toml', `config.toml.damaged-${new Date().toISOString().slice(0, 10)}`]);
  } finally {
    await app.close();
  }
});

/** The Unix socket names (paths, or "@name" when abstract) of the single-instance endpoint the app holds. */
function instanceEndpoints(pid: number) {
  const held = new Set(
    readdirSync(`/proc/${pid}/fd`).flatMap((fd) => {
      try {
        return [/^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1]];
      } catch {
        return [];
      }
    }),
  );
  return readFileSync('/proc/net/unix', 'utf8')
    .split('\n')
    .slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length >= 8 && held.has(fields[6]) && fields[7].includes('app.lumifa.Lumifa'))
    .map((fields) => fields[7]);
}

const secondStarts = [
  { what: 'the same home', raises: true, env: (home: string) => homeEnv(home) },
  { what: 'the same home through a linked folder', raises: true, env: (home: string) => homeEnv(linkTo(home)) },
  { what: 'another home', raises: false, env: () => homeEnv(makeHome()) },
];
const linkTo = (home: string) => {
  symlinkSync(home, `${home}-link`);
  return `${home}-link`;
};

for (const { what, raises, env } of secondStarts) {
  test(`a second start for ${what} ${raises ? 'brings the first window to the front and exits 0' : 'runs on its own'}`, async ({ app, display, home }) => {
    await rendered(app);
    const main = await app.window();
    await xdotool(display, 'windowminimize', '--sync', main);
    const secondEnv = env(home);
    const second = spawn(APP, [], { env: { ...display.env, ...secondEnv }, stdio: 'ignore' });
    const exited = new Promise((done) => second.once('exit', (code) => done(code)));
    try {
      if (raises) {
        expect(await exited).toBe(0);
        await waitFor(async () => (await xdotool(display, 'getactivewindow')).stdout.trim() === main, 'the first window to be active');
        expect(existsSync(appFiles(home).config)).toBe(false); // the second start saved nothing
      } else {
        await findWindow(display, second.pid!);
        expect(second.exitCode).toBe(null);
      }
      expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true });
      expect(await visibleWindows(app)).toEqual(raises ? [main] : []); // still minimized when not asked
    } finally {
      second.kill('SIGKILL');
      await exited;
      rmSync(`${home}-link`, { force: true });
      if (!raises) await removeHome(secondEnv.HOME);
    }
  });
}

test('the instance listens only where its user alone can reach: a private runtime folder, else a private folder of its own', async ({ display, home }) => {
  const folders = { private: join(home, 'run-private'), open: join(home, 'run-open') };
  mkdirSync(folders.private, { mode: 0o700 });
  mkdirSync(folders.open);
  chmodSync(folders.open, 0o777);
  for (const [kind, folder] of Object.entries(folders)) {
    const app = await launchApp(display, home, { XDG_RUNTIME_DIR: folder });
    try {
      await rendered(app);
      const [endpoint] = instanceEndpoints(app.pid);
      expect(dirname(endpoint) === folder, kind).toBe(kind === 'private');
      const place = statSync(dirname(endpoint));
      expect([place.uid, place.mode & 0o777]).toEqual([process.getuid!(), 0o700]);
      expect(statSync(endpoint).mode & 0o077).toBe(0);
    } finally {
      await app.close();
    }
  }
});

const leftBehind = [
  { what: 'a socket a crash left behind', owner: 'the user' },
  { what: 'a socket of another user at its name', owner: 'another user' },
];
for (const { what, owner } of leftBehind) {
  test(`a start that finds ${what} starts normally`, async ({ display, home }) => {
    const first = await launchApp(display, home);
    await rendered(first);
    const [endpoint] = instanceEndpoints(first.pid);
    process.kill(first.pid, 'SIGKILL');
    await first.close();
    expect(statSync(endpoint).isSocket()).toBe(true); // still there
    if (owner === 'another user') chownSync(endpoint, 65534, 65534);
    const again = await launchApp(display, home);
    try {
      await rendered(again);
      expect(instanceEndpoints(again.pid)).toEqual([endpoint]);
    } finally {
      await again.close();
    }
  });
}

// Run as another local user: reaches (connect) or claims (bind, then holds) the given socket names.
const OTHER_USER_SCRIPT = `
import json, socket, sys, time
mode, names, reached, held = sys.argv[1], sys.argv[2:], [], []
for name in names:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        address = '\\0' + name[1:] if name.startswith('@') else name
        if mode == 'connect':
            s.connect(address)
        else:
            s.bind(address)
            s.listen(8)
            held.append(s)
        reached.append(name)
    except OSError:
        pass
print(json.dumps(reached), flush=True)
if mode == 'bind':
    time.sleep(600)
`;

test('another local user can neither raise the window nor, by claiming its endpoint, keep the app from starting', async ({ display, home }) => {
  test.skip(process.getuid!() !== 0, 'needs root to make a second user');
  const user = `lfother${process.pid}`;
  await run('useradd', ['--no-create-home', '--shell', '/usr/sbin/nologin', user]);
  const uid = (await run('id', ['-u', user])).stdout.trim();
  const asOther = (mode: string, names: string[]) =>
    spawn('setpriv', [`--reuid=${uid}`, `--regid=${uid}`, '--clear-groups', '/usr/bin/python3', '-c', OTHER_USER_SCRIPT, mode, ...names], {
      cwd: '/',
      stdio: ['ignore', 'pipe', 'inherit'],
    });
  const reached = (child: ReturnType<typeof asOther>) =>
    new Promise<string[]>((done) => {
      let out = '';
      child.stdout!.on('data', (chunk) => {
        out += chunk;
        if (out.includes('\n')) done(JSON.parse(out));
      });
    });
  let squatter: ReturnType<typeof asOther> | undefined;
  try {
    const app = await launchApp(display, home);
    let names: string[];
    try {
      await rendered(app);
      const main = await app.window();
      await xdotool(display, 'windowminimize', '--sync', main);
      names = instanceEndpoints(app.pid);
      expect(names).toHaveLength(1);
      expect(await reached(asOther('connect', names))).toEqual([]);
      await new Promise((r) => setTimeout(r, 1500)); // time enough to have come forward
      expect((await xdotool(display, 'getactivewindow').catch(() => ({ stdout: '' }))).stdout.trim()).not.toBe(main);
    } finally {
      await app.close();
    }
    squatter = asOther('bind', names);
    expect(await reached(squatter)).toEqual([]);
    const again = await launchApp(display, home);
    try {
      await rendered(again);
    } finally {
      await again.close();
    }
  } finally {
    squatter?.kill('SIGKILL');
    await run('userdel', [user]);
  }
});

// Every command that opens a dialog, while another one's dialog is open: refused at once with
// the text of the one under way (no second dialog, no worker held); a capture to the clipboard
// still answers.
const DIALOG_OPENERS: { cmd: string; args: object; busy: string; cancelled: unknown }[] = [
  { cmd: 'export_png', args: { name: 'a.png', data: 'iVBORw0KGgo=' }, busy: '另一张图片正在导出，请先完成或取消它', cancelled: '' },
  { cmd: 'lesson_export', args: { lesson: { name: '课', modules: [] } }, busy: '另一个课堂正在导出，请先完成或取消它', cancelled: '' },
  { cmd: 'lesson_import', args: {}, busy: '另一个课堂文件正在导入，请先完成或取消它', cancelled: null },
  { cmd: 'capture_stage', args: { x: 0, y: 0, width: 10, height: 10, copy: false, name: 'a' }, busy: '正在截图：请等上一次截图完成', cancelled: '' },
];

test('one dialog at a time: with any command\'s dialog open, every other dialog is refused at once with its text', async ({ app }) => {
  test.setTimeout(180_000);
  await rendered(app);
  for (const holder of DIALOG_OPENERS) {
    await app.session.execute(
      `window.__held = null;
       const bytes = (args) => (typeof args.data === 'string' ? { ...args, data: Uint8Array.from(atob(args.data), (c) => c.charCodeAt(0)) } : args);
       window.__SHELL_INTERNALS__.invoke(arguments[0], bytes(arguments[1])).then((value) => { window.__held = { resolved: value }; }, (error) => { window.__held = { rejected: error }; });
       return true;`,
      holder.cmd,
      holder.args,
    );
    await saveDialog(app);
    const refusals = await inPage(
      app,
      `const bytes = (args) => (typeof args.data === 'string' ? { ...args, data: Uint8Array.from(atob(args.data), (c) => c.charCodeAt(0)) } : args);
       const ask = (o) => window.__SHELL_INTERNALS__.invoke(o.cmd, bytes(o.args)).then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
       const openers = ${JSON.stringify(DIALOG_OPENERS)};
       const outcomes = [];
       for (const o of openers) outcomes.push(await ask(o));
       outcomes.push(await ask({ cmd: 'capture_stage', args: { x: 0, y: 0, width: 10, height: 10, copy: true } }));
       return outcomes;`,
    );
    expect(refusals, `${holder.cmd} holds the dialog`).toEqual([
      ...DIALOG_OPENERS.map(() => ({ rejected: holder.busy })),
      // The capture to the clipboard has a slot of its own, taken only by a capture.
      holder.cmd === 'capture_stage' ? { rejected: holder.busy } : { resolved: { width: expect.any(Number), height: expect.any(Number) } },
    ]);
    expect((await visibleWindows(app)).length, 'no second dialog').toBe(2);
    await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
    expect(await waitFor(() => app.session.execute('return window.__held'), `${holder.cmd} to end`)).toEqual({ resolved: holder.cancelled });
    await waitFor(async () => (await visibleWindows(app)).length === 1, 'the dialog to close');
  }
  const after = await inPage(app, `return window.__SHELL_INTERNALS__.invoke('export_png', { name: 'c.png', data: 'AAA!' }).catch((e) => ({ error: e }));`);
  expect(after).toEqual({ error: 'invalid args `data` for command `export_png`: invalid type: string "AAA!", expected bytes' });
});

// A write killed half-way leaves its temporary file beside the chosen one (the name itself only
// ever holds a whole file); the next start removes it, and nothing else of the user's folder.
test('an export killed while it is written: the chosen name holds nothing or all of it, and the next start removes the temporary file', async ({ display, home }) => {
  test.setTimeout(300_000);
  const folder = join(home, 'exports');
  mkdirSync(folder);
  writeFileSync(join(folder, '.lumifa-notes.tmp'), 'not one of the app\'s');
  const target = join(folder, 'big.png');
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    await app.session.execute(`window.__SHELL_INTERNALS__.invoke('export_png', { name: 'big.png', data: new Uint8Array(60000000) }); return true;`);
    await saveDialog(app, 180_000);
    await saveAs(app, target);
    await waitFor(async () => readdirSync(folder).some((f) => /^\.lumifa-.+\.tmp$/.test(f) && f !== '.lumifa-notes.tmp'), 'the temporary file', 60_000, 2);
    process.kill(app.pid, 'SIGKILL');
  } finally {
    await app.close();
  }
  if (existsSync(target)) expect(statSync(target).size).toBe(60_000_000);
  const again = await launchApp(display, home);
  try {
    await rendered(again);
    expect(readdirSync(folder).filter((f) => f !== 'big.png').sort()).toEqual(['.lumifa-notes.tmp']);
  } finally {
    await again.close();
  }
});

// A page's download goes to a temporary name beside the chosen one and takes that name only once
// every byte is on disk: watched all through, the name never holds part of the file.
test('a download is written under a temporary name and renamed once whole', async ({ app, home }) => {
  test.setTimeout(180_000);
  await rendered(app);
  const target = join(home, 'download.bin');
  const size = 100 << 20;
  await app.session.execute(
    `const a = document.createElement('a');
     a.href = URL.createObjectURL(new Blob([new Uint8Array(arguments[0]).fill(7)]));
     a.download = 'download.bin';
     document.body.append(a);
     a.click();
     return true;`,
    size,
  );
  await saveDialog(app, 60_000);
  await saveAs(app, target);
  const sizes = new Set<number>();
  await waitFor(async () => {
    if (existsSync(target)) sizes.add(statSync(target).size);
    return sizes.has(size) && readdirSync(home).every((f) => !/^\.lumifa-[0-9a-f]{16}\.tmp$/.test(f));
  }, 'the whole download', 120_000, 2);
  expect([...sizes]).toEqual([size]);
});

test('closing the window right after a 60 MB export was saved: the app writes the whole file, then exits 0', async ({ app, home }) => {
  test.setTimeout(300_000);
  await rendered(app);
  // 60 000 000 zero bytes, made in the page so they cross only the bridge.
  await app.session.execute(`window.__SHELL_INTERNALS__.invoke('export_png', { name: 'big.png', data: new Uint8Array(60000000) }); return true;`);
  await saveDialog(app, 180_000);
  const target = join(home, 'big.png');
  await saveAs(app, target);
  // The dialog has taken the name once it is gone; the file is still being written then.
  await waitFor(async () => (await visibleWindows(app)).length === 1, 'the dialog to close');
  await app.session.execute('window.__SHELL_INTERNALS__.window.destroy(); return true;').catch(() => {});
  expect(await app.exitStatus()).toBe(0);
  expect(statSync(target).size).toBe(60_000_000);
  expect(readdirSync(home).filter((f) => f.includes('big.png'))).toEqual(['big.png']); // no temporary file left
});

test('closing the window while a worker is stuck reading a pipe picked as a lesson file: the app still ends, with status 0', async ({ app, home }) => {
  await rendered(app);
  const pipe = join(home, 'stuck.lumifa-lesson');
  await run('mkfifo', [pipe]);
  await app.session.execute(`window.__SHELL_INTERNALS__.invoke('lesson_import', {}).catch(() => {}); return true;`);
  await saveDialog(app); // the open dialog
  await xdotool(app.display, 'key', '--clearmodifiers', 'ctrl+l');
  await xdotool(app.display, 'type', '--delay', '10', pipe);
  const main = await app.window();
  await waitFor(async () => {
    if ((await visibleWindows(app)).every((w) => w === main)) return true;
    await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
    return false;
  }, 'the open dialog to close', 30_000, 1000);
  await new Promise((r) => setTimeout(r, 500)); // the worker is on the read now (or has refused the pipe)
  const closed = performance.now();
  await app.session.execute('window.__SHELL_INTERNALS__.window.destroy(); return true;').catch(() => {});
  expect(await app.exitStatus()).toBe(0);
  console.log(`the app ended ${Math.round(performance.now() - closed)} ms after its window was closed`);
});

test('a replacement web process killed as soon as it starts: the app starts again in the same process and shows its window', async ({ app }) => {
  test.setTimeout(180_000);
  await rendered(app);
  const children = async () => (await run('pgrep', ['-P', String(app.pid), 'WebKitWebProces']).catch(() => ({ stdout: '' }))).stdout.trim();
  const first = await waitFor(children, 'a web process');
  // Kills the first web process, then the next one the moment it is seen (a few ms after its
  // start, before it has told the engine its pid).
  const killer = `kill -9 ${first}; end=$(( $(date +%s) + 20 ))
    while [ $(date +%s) -lt $end ]; do
      for p in $(pgrep -P ${app.pid} WebKitWebProces); do
        if [ "$p" != "${first}" ]; then kill -9 $p; echo $p; exit 0; fi
      done
      sleep 0.002
    done`;
  expect((await run('sh', ['-c', killer])).stdout.trim()).not.toBe('');
  await waitFor(async () => app.output.includes('a new web process died before it had started; starting Lumifa again'), 'the restart');
  // The same process runs the app again: a new web process, and the main window back on screen.
  await waitFor(async () => (await children()) !== '', 'the new web process');
  await new Promise((r) => setTimeout(r, 3000));
  expect(process.kill(app.pid, 0)).toBe(true);
  await app.window();
  const restart = app.output.lastIndexOf('starting Lumifa again');
  await waitFor(async () => app.output.indexOf('main webview finished loading', restart) > 0, 'the catalogue to load again');
  expect(app.output).not.toContain('Trace/breakpoint trap');
});

// 32 MB every 100 ms, touched so it is resident: past the 2 GB limit within about 7 s (and never
// past 4 GB, should the limit fail). Blob data lives in the engine's network process, which has
// no limit of its own: only the app's processes counted together hold it.
const hogs = [
  { what: 'arrays', item: 'new Uint8Array(32 << 20).fill(1)' },
  { what: 'blobs', item: 'new Blob([new Uint8Array(32 << 20).fill(1)])' },
];
for (const { what, item } of hogs) {
  test(`a page that keeps making ${what} is stopped at the memory limit of the app's processes together and reloaded, and the app lives on`, async ({ app }) => {
    test.setTimeout(180_000);
    await rendered(app);
    await app.session.execute(`window.__hog = [];
      setInterval(() => window.__hog.length < 128 && window.__hog.push(${item}), 100); return true;`);
    let peak = 0;
    const stopped = /the (web process|app's processes together) exceeded (its|their) memory limit.*; (stopping the page and )?reloading/;
    await waitFor(
      async () => {
        peak = Math.max(peak, processTreeMiB(app.pid));
        return stopped.test(app.output);
      },
      'the limit to stop the page',
      60_000,
      250,
    );
    const at = app.output.search(stopped);
    await waitFor(async () => app.output.indexOf('main webview finished loading', at) > 0, 'the page to load again');
    expect(process.kill(app.pid, 0)).toBe(true);
    // The limit (2048 MiB) and about a second of the page's allocations past it.
    expect(peak).toBeLessThan(3072);
  });
}

test('the page\'s suggested file name is a base name only: the file lands in the dialog\'s folder under a plain name', async ({ app, home }) => {
  test.setTimeout(240_000);
  await rendered(app);
  const cases = [
    ['../escape.png', 'escape.png'],
    ['~/tilde.png', 'tilde.png'],
    [join(home, 'absolute.png'), 'absolute.png'],
    ['a\u202Egnp.sh', 'agnp.sh.png'],
    ['line\nbreak.png', 'linebreak.png'],
  ];
  const folders = new Set();
  for (const [name, saved] of cases) {
    await startExport(app, { name, data: 'iVBORw0KGgo=' });
    await saveDialog(app);
    await xdotool(app.display, 'key', '--clearmodifiers', 'Return'); // save under the suggestion
    const outcome = await exportOutcome(app);
    expect(basename(outcome.resolved), name).toBe(saved);
    expect(readFileSync(outcome.resolved).toString('base64')).toBe('iVBORw0KGgo=');
    folders.add(dirname(outcome.resolved));
  }
  expect(folders.size).toBe(1); // the dialog's folder every time, never one the name chose
  expect([...folders][0].startsWith(home)).toBe(true);
  expect(existsSync(join(dirname([...folders][0]), 'escape.png'))).toBe(false);
});
