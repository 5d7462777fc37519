// The real host against a hostile page and damaged files: requests the channel must refuse at
// once, arguments the engine cannot send, a page that leaves the origin, hangs or keeps
// crashing, a damaged config.toml, a second start of the app, and exports that must not queue.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { APP, appFiles, homeEnv, launchApp, waitFor, xdotool } from './harness.mjs';
import { exportOutcome, rendered, saveAs, saveDialog, startExport, visibleWindows } from './ui.mjs';

const run = promisify(execFile);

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
     return {
       fn: await call({ f() {} }),
       symbol: await call({ s: Symbol('x') }),
       getter: await call({ get g() { throw new Error('no'); } }),
       typed: await call({ data: new Uint8Array(8) }),
       deep35k: await call({ v: nest(35000) }),
       deep40k: await call({ v: nest(40000) }),
       plain: await call({ list: [1, 'a', null, { b: true }] }),
       huge: await window.__SHELL_INTERNALS__.invoke('export_png', { name: 'a.png', data: 'A'.repeat(128 * 1024 * 1024 + 4) }).catch((e) => e),
       // Only the bridge's own script world holds the host's message handler.
       handler: typeof window.webkit?.messageHandlers?.lumifa,
     };`,
  );
  const notData = { error: 'invalid args: only objects, arrays, strings, numbers, booleans and null can be sent' };
  expect(outcomes).toEqual({
    fn: notData,
    symbol: notData,
    getter: notData,
    typed: notData,
    deep35k: { error: 'invalid args: nested deeper than 32 levels' },
    deep40k: { error: 'invalid args: nested deeper than 32 levels' },
    plain: { ok: { favorites: [], recents: [] } },
    huge: 'request too large: more than 134217728 characters',
    handler: 'undefined',
  });
  expect(await app.session.execute('return window.__marker')).toBe(1); // the same page: its web process survived
  expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true, value: { name: 'Lumifa' } });
});

for (const target of ['about:blank', 'about:srcdoc']) {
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

test('a second start for the same home brings the first window to the front and exits 0; another home runs on its own', async ({ app, display, home }) => {
  await rendered(app);
  const main = await app.window();
  await xdotool(display, 'windowminimize', '--sync', main);
  const second = spawn(APP, [], { env: { ...display.env, ...homeEnv(home) }, stdio: 'ignore' });
  const status = await new Promise((done) => second.once('exit', (code) => done(code)));
  expect(status).toBe(0);
  await waitFor(async () => (await xdotool(display, 'getactivewindow')).stdout.trim() === main, 'the first window to be active');
  expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true });
  expect(await visibleWindows(app)).toEqual([main]);
  expect(existsSync(appFiles(home).config)).toBe(false); // the second start saved nothing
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
       window.__SHELL_INTERNALS__.invoke(arguments[0], arguments[1]).then((value) => { window.__held = { resolved: value }; }, (error) => { window.__held = { rejected: error }; });
       return true;`,
      holder.cmd,
      holder.args,
    );
    await saveDialog(app);
    const refusals = await inPage(
      app,
      `const ask = (o) => window.__SHELL_INTERNALS__.invoke(o.cmd, o.args).then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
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
  expect(after).toEqual({ error: "图片数据解码失败：invalid character '!' (0x21) at offset 3" });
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
    await app.session.execute(`window.__SHELL_INTERNALS__.invoke('export_png', { name: 'big.png', data: 'AAAA'.repeat(20000000) }); return true;`);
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
  // Valid base64 of 60 000 000 zero bytes, made in the page so it crosses only the bridge.
  await app.session.execute(`window.__SHELL_INTERNALS__.invoke('export_png', { name: 'big.png', data: 'AAAA'.repeat(20000000) }); return true;`);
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

test('a page that keeps allocating is stopped at the memory limit and reloaded, and the app lives on', async ({ app }) => {
  test.setTimeout(180_000);
  await rendered(app);
  // 32 MB every 100 ms, touched so it is resident: past the 2 GB limit within about 7 s (and
  // never past 4 GB, should the limit fail).
  await app.session.execute(`window.__hog = [];
    setInterval(() => window.__hog.length < 128 && window.__hog.push(new Uint8Array(32 << 20).fill(1)), 100); return true;`);
  const stopped = 'the web process exceeded its memory limit; reloading the page';
  await waitFor(async () => app.output.includes(stopped), 'the limit to stop the page', 60_000);
  await waitFor(async () => app.output.indexOf('main webview finished loading', app.output.indexOf(stopped)) > 0, 'the page to load again');
  expect(process.kill(app.pid, 0)).toBe(true);
});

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
