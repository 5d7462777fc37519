// The real host under faults and hostile input: folders it cannot write, a full disk, a log
// folder it cannot open, a kill in the middle of saving, scripts in a module frame, a dropped
// file, an oversized export and odd config files. Each case asserts what the app does.
//
// The folders are made unwritable with mounts, as the tests run as root (for whom file
// permissions do not stop a write): a read-only bind mount, and for the full disk a small tmpfs
// as the home folder, filled to the last byte (a real ENOSPC, not a file-size limit). Where
// mounting is not permitted these tests are skipped and say so.
import { execFile, execFileSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test, expect } from './fixtures';
import { appFiles, launchApp, mapState, waitFor, xdotool } from './harness.mjs';
import { click, dropFile, exportOutcome, rendered, saveDialog, until, visibleWindows } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

const run = promisify(execFile);

// The registered ids, in the host's order.
const IDS = [
  'materials-tetrahedron', 'fig-strength-density-evolution', 'fig-engine-temperature-evolution', 'fig-cutting-tool-speed',
  'fig-blade-materials-history', 'fig-specific-strength-vs-mach', 'fig-specific-strength-vs-temperature',
  'fig-high-temp-composites-timeline', 'geologic-24-hour-clock', 'fig-material-start-time', 'fig-materials-rel-importance',
  'materials-origin-map', 'mse-origin-map', 'xj-enterprise-map', 'microscope-3d', 'microscope-turret',
];

/** config.toml's text for a favourites list and no recents, in the file's layout. */
const favouritesFile = (favorites: string[]) =>
  favorites.length < 2
    ? `favorites = [${favorites.map((f) => `"${f}"`).join('')}]\nrecent = []\n`
    : `favorites = [\n${favorites.map((f) => `    "${f}",\n`).join('')}]\nrecent = []\n`;

/** Whether this user may mount (tried once, on a scratch folder). */
function mountable() {
  const folder = mkdtempSync(join(tmpdir(), 'lumifa-mount-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', folder], { stdio: 'ignore' });
    execFileSync('umount', [folder], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** Makes a folder read-only for everyone, root included; returns the undo. */
async function mountReadOnly(folder: string) {
  await run('mount', ['--bind', folder, folder]);
  await run('mount', ['-o', 'remount,ro,bind', folder]);
  return () => run('umount', ['-l', folder]);
}

const star = (id: string) => `[data-anim-id="${id}"] button[aria-pressed]`;
const starred = (app: App, id: string) => until(app, `document.querySelector('${star(id)}').getAttribute('aria-pressed') === 'true'`, `the star of ${id}`);

test.describe('folders the app cannot write', () => {
  test.skip(!mountable(), 'mounting is not permitted for this user');

  test('a read-only config folder: a toggle is refused with the failure toast, the star stays as the file has it, a warning is logged', async ({ display, home }) => {
    const { config, log } = appFiles(home);
    mkdirSync(join(home, '.lumifa_app'));
    writeFileSync(config, favouritesFile(['microscope-3d']));
    const undo = await mountReadOnly(join(home, '.lumifa_app'));
    let app: App | undefined;
    try {
      app = await launchApp(display, home);
      await rendered(app);
      await starred(app, 'microscope-3d');
      await click(app, star('mse-origin-map'));
      // The app's messages are Chinese whatever the session's language, the system's error texts too.
      const reason = `cannot write config ${config}: 只读文件系统`;
      await until(app, `[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent === ${JSON.stringify(`收藏失败：${reason}`)})`, 'the failure toast');
      expect(await app.session.execute(`return document.querySelector('${star('mse-origin-map')}').getAttribute('aria-pressed')`)).toBe('false');
      await waitFor(async () => readFileSync(log, 'utf8').includes(`[lumifa_app_lib::app_config][WARN] ${reason}`), 'the warning in the log file');
      expect(await app.invoke('prefs_get')).toEqual({ ok: true, value: { favorites: ['microscope-3d'], recents: [] } });
      expect(readFileSync(config, 'utf8')).toBe(favouritesFile(['microscope-3d']));
      expect(readdirSync(join(home, '.lumifa_app'))).toEqual(['config.toml']);
    } finally {
      await app?.close();
      await undo();
    }
  });

  // The whole home folder is a small tmpfs, so the web view's data, the log and config.toml all
  // share the one disk, which the test then fills to the last byte.
  async function fullHome(home: string, options = '') {
    await run('mount', ['-t', 'tmpfs', '-o', `size=64m${options}`, 'tmpfs', home]);
    return {
      fill() {
        const fd = openSync(join(home, 'filler'), 'w');
        for (const size of [1 << 20, 4096, 1]) {
          const chunk = Buffer.alloc(size, 1);
          try {
            for (;;) writeSync(fd, chunk);
          } catch (error) {
            if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
          }
        }
        closeSync(fd);
      },
      /** Takes every free inode, so no new file can be made. */
      fillInodes() {
        mkdirSync(join(home, 'inodes'));
        try {
          for (let i = 0; ; i++) closeSync(openSync(join(home, 'inodes', String(i)), 'w'));
        } catch (error) {
          if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
        }
      },
      free: () => rmSync(join(home, 'filler')),
      undo: () => run('umount', ['-l', home]),
    };
  }

  const failureToast = (app: App, text: string) =>
    until(app, `[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent === ${JSON.stringify(text)})`, `the toast ${text}`);
  const notStarred = async (app: App, id: string) =>
    expect(await app.session.execute(`return document.querySelector('${star(id)}').getAttribute('aria-pressed')`)).toBe('false');

  test('a full disk: the toggle is refused with the failure toast and a warning, the file keeps its last state until space returns', async ({ display, home }) => {
    const disk = await fullHome(home);
    const { config } = appFiles(home);
    let app: App | undefined;
    try {
      // The GL shader cache is off here: on a full disk it kills the web view (next test).
      app = await launchApp({ ...display, env: { ...display.env, MESA_SHADER_CACHE_DISABLE: 'true' } }, home);
      await rendered(app);
      await click(app, star('microscope-3d'));
      await waitFor(async () => existsSync(config) && readFileSync(config, 'utf8') === favouritesFile(['microscope-3d']), 'the first save');

      disk.fill();
      await click(app, star('mse-origin-map'));
      const reason = `cannot write config ${config}: 设备上没有空间`;
      await failureToast(app, `收藏失败：${reason}`);
      await notStarred(app, 'mse-origin-map');
      // The log file is on the full disk too: the console is where the warning gets through.
      await waitFor(async () => app!.output.includes(`[lumifa_app_lib::app_config][WARN] ${reason}`), 'the warning on standard output');
      expect(readFileSync(config, 'utf8')).toBe(favouritesFile(['microscope-3d']));
      expect(readdirSync(join(home, '.lumifa_app'))).toEqual(['config.toml']);

      // With space again, the next save writes what the store holds: the refused toggle is not in it.
      disk.free();
      await click(app, star('xj-enterprise-map'));
      await starred(app, 'xj-enterprise-map');
      await waitFor(async () => readFileSync(config, 'utf8') === favouritesFile(['microscope-3d', 'xj-enterprise-map']), 'the save after space returned');
    } finally {
      await app?.close();
      await disk.undo();
    }
  });

  test('a full disk without a free inode: the in-place save never cuts config.toml short, and the toggle is refused', async ({ display, home }) => {
    const disk = await fullHome(home, ',nr_inodes=6000');
    const { config } = appFiles(home);
    // Exactly one page of the disk, in the file's own layout (the recent's id pads it), so that
    // the longer list of the toggle needs a page more than the file has.
    const text = (id: string) => `favorites = []\n\n[[recent]]\nid = "${id}"\nopened_at = "2026-01-01"\n`;
    const old = text('x'.repeat(4096 - text('').length));
    mkdirSync(join(home, '.lumifa_app'));
    writeFileSync(config, old);
    let app: App | undefined;
    try {
      app = await launchApp({ ...display, env: { ...display.env, MESA_SHADER_CACHE_DISABLE: 'true' } }, home);
      await rendered(app);
      // No temporary file can be made, so the save falls back to writing config.toml in place.
      disk.fill();
      disk.fillInodes();
      await click(app, star('microscope-3d'));
      await failureToast(app, `收藏失败：cannot write config ${config}: 设备上没有空间`);
      await notStarred(app, 'microscope-3d');
      expect(readFileSync(config, 'utf8')).toBe(old);
      expect((await app.invoke('prefs_get')).value.favorites).toEqual([]);
    } finally {
      await app?.close();
      await disk.undo();
    }
  });

  test('a full disk leaves the window with a working page', async ({ display, home }) => {
    // The GL shader cache maps its index file in ~/.cache/mesa_shader_cache; once the disk is
    // full, the web process's next write into that mapping dies of SIGBUS (within a few seconds,
    // without any input). The shell then reloads the page in a new web process without that disk
    // cache. The driver's session belongs to the dead process, so the new page is seen in the log.
    const disk = await fullHome(home);
    let app: App | undefined;
    try {
      app = await launchApp(display, home);
      await rendered(app);
      const webProcesses = async () => (await run('pgrep', ['-P', String(app!.pid), 'WebKitWebProces']).catch(() => ({ stdout: '' }))).stdout.trim();
      expect(await webProcesses()).not.toBe('');
      disk.fill();
      // A page that keeps working gives no sign of it: watch for 20 s (the fault comes within a
      // few), ending early if the web process is restarted; a restarted page must load again.
      const restarted = await waitFor(async () => app!.output.includes('the web process crashed'), 'a restart', 20_000, 200).catch(() => false);
      if (restarted) await waitFor(async () => app!.output.split('main webview finished loading').length - 1 === 2, 'the page to load again');
      expect(await webProcesses()).not.toBe('');
    } finally {
      await app?.close();
      await disk.undo();
    }
  });

  test('a web process that dies is replaced: the page loads again and the restart is logged', async ({ app }) => {
    await rendered(app);
    const webProcess = async () => (await run('pgrep', ['-P', String(app.pid), 'WebKitWebProces']).catch(() => ({ stdout: '' }))).stdout.trim();
    const first = await webProcess();
    expect(first).not.toBe('');
    const loads = () => app.output.split('main webview finished loading').length - 1;
    expect(loads()).toBe(1);
    process.kill(Number(first), 'SIGKILL');
    await waitFor(async () => app.output.includes('[lumifa_app_lib::shell][WARN] the web process crashed; reloading the page'), 'the restart in the log');
    // The driver's session belongs to the dead process, so the new page is seen through the log.
    await waitFor(async () => loads() === 2, 'the page to load again');
    const now = await webProcess();
    expect(now).not.toBe('');
    expect(now).not.toBe(first);
  });

});

// Odd files where the app keeps its own: each start must still show the window. A log that cannot
// be opened sends the log to standard error and says so once; a FIFO is never waited on. (The log
// is set up before the app takes its Chinese locale, so the system's texts there are English.)
const ODD_FILES: { name: string; mount?: boolean; arrange: (home: string) => Promise<(() => Promise<unknown>) | void>; says?: string }[] = [
  {
    name: 'lessons.toml is a FIFO',
    arrange: async (home) => {
      mkdirSync(join(home, '.lumifa_app'));
      execFileSync('mkfifo', [join(home, '.lumifa_app/lessons.toml')]);
    },
  },
  {
    name: 'Lumifa.log is a FIFO',
    arrange: async (home) => {
      mkdirSync(join(appFiles(home).data, 'logs'), { recursive: true });
      execFileSync('mkfifo', [appFiles(home).log]);
    },
    says: 'cannot open log file {log}: 不是普通文件',
  },
  {
    name: 'logs is a file',
    arrange: async (home) => {
      mkdirSync(appFiles(home).data, { recursive: true });
      writeFileSync(join(appFiles(home).data, 'logs'), 'a file where the log folder goes');
    },
    says: 'cannot create log folder {logs}: Not a directory',
  },
  {
    name: 'Lumifa.log is a folder',
    arrange: async (home) => {
      mkdirSync(appFiles(home).log, { recursive: true });
    },
    says: 'cannot open log file {log}: Is a directory',
  },
  {
    name: 'the data folder is read-only',
    mount: true,
    arrange: async (home) => {
      mkdirSync(appFiles(home).data, { recursive: true });
      return mountReadOnly(appFiles(home).data);
    },
    says: 'cannot create log folder {logs}: Read-only file system',
  },
];

test.describe('odd files at start-up', () => {
  for (const odd of ODD_FILES) {
    test(`${odd.name}: the window shows and the app answers${odd.says ? ', the log goes to standard error, said once' : ''}`, async ({ display, home }) => {
      test.skip(!!odd.mount && !mountable(), 'mounting is not permitted for this user');
      const undo = await odd.arrange(home);
      let app: App | undefined;
      try {
        app = await launchApp(display, home);
        await rendered(app);
        expect(await mapState(display, await app.window())).toBe('IsViewable');
        expect(await app.invoke('lessons_get')).toEqual({ ok: true, value: [] });
        if (odd.says) {
          const { log, data } = appFiles(home);
          const notice = `${odd.says.replace('{log}', log).replace('{logs}', join(data, 'logs'))}; the log goes to standard error`;
          expect(app.output.split(notice).length - 1, app.output).toBe(1);
          expect(app.output).toContain('main webview finished loading');
        }
      } finally {
        await app?.close();
        await undo?.();
      }
    });
  }
});

// Toggle n (counting from 1) flips IDS[number of trailing zero bits of n]: after k toggles the
// favourites are the bits of the Gray code of k, so the file tells exactly how many toggles it holds.
const flipped = (n: number) => IDS[31 - Math.clz32(n & -n)];

function favouritesAfter(k: number) {
  const list: string[] = [];
  for (let n = 1; n <= k; n++) {
    const id = flipped(n);
    const at = list.indexOf(id);
    if (at >= 0) list.splice(at, 1);
    else list.push(id);
  }
  return list;
}

const favouritesIn = (text: string) => [...text.matchAll(/"([a-z0-9-]+)"/g)].map((m) => m[1]);

/** How many toggles a favourites list holds (the inverse of the Gray code its set spells). */
function togglesIn(favorites: string[]) {
  let gray = 0;
  for (const id of favorites) gray |= 1 << IDS.indexOf(id);
  let k = 0;
  for (let g = gray; g; g >>= 1) k ^= g;
  return k;
}

test('kill -9 during a burst of favourite toggles: the file is always one whole state, and no acknowledged toggle is lost', async ({ display, home }) => {
  test.setTimeout(600_000);
  const { config } = appFiles(home);
  const folder = join(home, '.lumifa_app');
  let stored = 0;
  const rounds: string[] = [];
  const seen = new Set<string>();
  for (const killAfter of [40, 150, 400]) {
    const app = await launchApp(display, home);
    let atKill: { sent: number; acked: number };
    try {
      expect(await app.invoke('prefs_get')).toEqual({ ok: true, value: { favorites: favouritesAfter(stored), recents: [] } });
      // Eight requests in flight at a time, as a hurried user's clicks would be.
      await app.session.execute(
        `const [ids, first] = arguments;
         window.__burst = { sent: first - 1, acked: first - 1 };
         const flipped = (n) => ids[31 - Math.clz32(n & -n)];
         const lane = async () => {
           for (;;) {
             const n = ++window.__burst.sent;
             await window.__SHELL_INTERNALS__.invoke('fav_toggle', { id: flipped(n) });
             window.__burst.acked = Math.max(window.__burst.acked, n);
           }
         };
         for (let i = 0; i < 8; i++) lane();
         return true;`,
        IDS,
        stored + 1,
      );
      atKill = await waitFor(async () => {
        const burst = await app.session.execute('return window.__burst');
        return burst.acked >= stored + killAfter && burst;
      }, 'the burst to get going');
      process.kill(app.pid, 'SIGKILL');
      expect(await app.exitStatus()).toBe(137);
    } finally {
      await app.close();
    }

    const text = readFileSync(config, 'utf8');
    const k = togglesIn(favouritesIn(text));
    expect(text, 'config.toml after the kill').toBe(favouritesFile(favouritesAfter(k)));
    expect(k).toBeGreaterThanOrEqual(atKill!.acked);
    // A save cut short leaves its temporary file beside config.toml: say what it holds.
    const interrupted = readdirSync(folder)
      .filter((f) => f !== 'config.toml' && !seen.has(f))
      .map((f) => {
        seen.add(f);
        const partial = readFileSync(join(folder, f), 'utf8');
        const j = togglesIn(favouritesIn(partial));
        return partial === favouritesFile(favouritesAfter(j)) ? `${f} holds toggle ${j} whole` : `${f} holds ${partial.length} bytes of a save`;
      });
    rounds.push(
      `killed after ≥ ${atKill!.acked} acknowledged toggles; config.toml holds ${k}; ` +
        `the unacknowledged ones in flight (at most 8) are lost; ${interrupted.length ? interrupted.join(', ') : 'no save was cut short'}`,
    );
    stored = k;
  }
  test.info().annotations.push({ type: 'kill -9 rounds', description: rounds.join('; ') });

  // The restart reads the state the file holds and removes the temporary files that cut-short
  // saves left (planted too, in case no kill landed inside a save: one of each name earlier
  // versions left beside config.toml and lessons.toml), and nothing else.
  const stale = new Date(Date.now() - 3600_000);
  for (const [name, text] of [['.lumifa-00000000badf00d0.tmp', 'favorites = ['], ['config.toml.0badf00d.tmp', 'favorites = ['], ['lessons.toml.0badf00d.tmp', 'version = 1']]) {
    writeFileSync(join(folder, name), text);
    utimesSync(join(folder, name), stale, stale);
  }
  writeFileSync(join(folder, 'notes.txt'), 'mine');
  const leftovers = readdirSync(folder).filter((f) => /^(\.lumifa-[0-9a-f]{16}|(config|lessons)\.toml\.[0-9a-f]{8})\.tmp$/.test(f)).length;
  const logged = readFileSync(appFiles(home).log, 'utf8').length;
  const app = await launchApp(display, home);
  try {
    expect(await app.invoke('prefs_get')).toEqual({ ok: true, value: { favorites: favouritesAfter(stored), recents: [] } });
    expect(readFileSync(appFiles(home).log, 'utf8').slice(logged)).toContain(
      `[lumifa_app_lib::app_config][INFO] removed ${leftovers} stale temporary file(s) of unfinished writes`,
    );
    expect(readdirSync(folder).sort()).toEqual(['config.toml', 'notes.txt']);
  } finally {
    await app.close();
  }
});

test.describe('a script in a module frame', () => {
  /** Opens a chart module from its card and switches the driver into its frame. */
  async function intoModuleFrame(app: App) {
    await rendered(app);
    await click(app, '[data-anim-id="fig-cutting-tool-speed"]');
    await app.session.switchToFrame(await waitFor(() => app.session.find('iframe'), 'the module frame'));
    await waitFor(() => app.session.execute(`return document.readyState === 'complete' && typeof Plotly === 'object'`), 'the module document');
  }

  test('cannot post commands to the host itself, nor lead its frame or the window off the origin', async ({ app, home }) => {
    await intoModuleFrame(app);
    const outcome = await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => done({
        ownBridge: typeof window.__SHELL_INTERNALS__,
        handler: typeof window.webkit?.messageHandlers?.lumifa,
        opened: window.open('https://example.com/', '_blank') === null,
      }))();`);
    expect(outcome).toEqual({ ownBridge: 'undefined', handler: 'undefined', opened: true });
    await app.session.execute(`location.href = 'https://example.com/'; return true;`);
    // The engine may refuse a frame of another origin the navigation of the window outright.
    await app.session.execute(`try { top.location.href = 'https://example.com/'; } catch {} return true;`);
    // A refused navigation leaves no trace to wait for: give an accepted one time to happen.
    await new Promise((r) => setTimeout(r, 1000));
    expect(await app.session.execute('return location.pathname')).toBe('/animations/fig-cutting-tool-speed/index.html');
    await app.session.switchToFrame(null);
    expect(await app.session.execute('return location.href')).toBe('lumifa://localhost/index.html');
    // Opening the card recorded the recent; nothing else reached the store or the file.
    expect(await app.invoke('prefs_get')).toEqual({ ok: true, value: { favorites: [], recents: ['fig-cutting-tool-speed'] } });
    expect(readFileSync(appFiles(home).config, 'utf8')).toMatch(/^favorites = \[\]\n\n\[\[recent\]\]\nid = "fig-cutting-tool-speed"\n/);
  });

  test('cannot reach the catalogue: neither its bridge, nor its document, nor its storage, nor the top of the window', async ({ app, home }) => {
    await rendered(app);
    await app.session.execute(`localStorage.setItem('lf-probe', 'the catalogue'); return true;`);
    await intoModuleFrame(app);
    // Module documents have an origin of their own: the parent's objects are out of reach.
    const reach = await app.session.execute(`
      const tries = { origin: location.origin };
      const attempt = (name, what) => { try { tries[name] = String(what()); } catch (e) { tries[name] = e.name; } };
      attempt('bridge', () => typeof parent.__SHELL_INTERNALS__);
      attempt('invoke', () => typeof top.__SHELL_INTERNALS__.invoke);
      attempt('document', () => parent.document.title);
      attempt('storage', () => localStorage.getItem('lf-probe'));
      return tries;`);
    expect(reach).toEqual({ origin: 'lumifa://modules', bridge: 'SecurityError', invoke: 'SecurityError', document: 'SecurityError', storage: 'null' });
    // Nor can it make itself the window's top document: the shell loads the catalogue again.
    // The engine may refuse the navigation, which leaves no trace to wait for: give an accepted
    // one time to happen, then wait for the catalogue it brings back.
    await app.session.execute(`try { top.location.href = location.href; } catch {} return true;`);
    await new Promise((r) => setTimeout(r, 1000));
    await app.session.switchToFrame(null);
    await waitFor(() => app.session.execute(`return location.href === 'lumifa://localhost/index.html' && document.readyState === 'complete'`), 'the catalogue');
    expect(await app.session.execute(`return localStorage.getItem('lf-probe')`)).toBe('the catalogue');
    expect(readFileSync(appFiles(home).config, 'utf8')).toMatch(/^favorites = \[\]\n/);
  });
});

test('a file dropped from another application navigates nowhere, on the catalogue and on a module', async ({ app, display, home }) => {
  const dropped = join(home, 'dropped.html');
  writeFileSync(dropped, '<!doctype html><title>dropped</title><h1>dropped</h1>');
  await rendered(app);
  const id = await app.window();
  // Records the drag events a document sees, so the test knows the drag reached it.
  const watch = `window.__drag = []; for (const type of ['dragenter', 'dragover', 'drop']) document.addEventListener(type, (e) => window.__drag.push(e.type), true); return true;`;
  const seen = (type: string) => async () => (await app.session.execute('return window.__drag')).includes(type);

  // The web view would load a dropped file that the page does not take; the shell refuses the
  // load, which leaves nothing to wait for: each check gives an accepted load time to happen.
  const settle = () => new Promise((r) => setTimeout(r, 1000));

  await app.session.execute(watch);
  expect(await dropFile(display, `file://${dropped}`, id, 700, 500, seen('dragover'))).toBe(true);
  await settle();
  expect(await app.session.execute('return location.href')).toBe('lumifa://localhost/index.html');

  await click(app, '[data-anim-id="geologic-24-hour-clock"]');
  const frame = await waitFor(() => app.session.find('iframe'), 'the module frame');
  await app.session.switchToFrame(frame);
  await waitFor(() => app.session.execute(`return document.readyState === 'complete'`), 'the module document');
  await app.session.execute(watch);
  expect(await dropFile(display, `file://${dropped}`, id, 800, 500, seen('dragover'))).toBe(true);

  await settle();
  expect(await app.session.execute('return location.pathname')).toBe('/animations/geologic-24-hour-clock/index.html');
  await app.session.switchToFrame(null);
  expect(await app.session.execute('return [location.href, document.querySelector("iframe")?.title]')).toEqual([
    'lumifa://localhost/index.html',
    '地质年代 24 小时钟',
  ]);
  expect(await mapState(display, id)).toBe('IsViewable');
});

test('100 MB of export data: the save dialog opens, the app keeps answering, and a cancel ends it cleanly', async ({ app }) => {
  test.setTimeout(300_000);
  await rendered(app);
  // 100 000 000 zero bytes, made in the page so they cross only the bridge.
  await app.session.execute(`
    window.__export = null;
    window.__SHELL_INTERNALS__.invoke('export_png', { name: 'big.png', data: new Uint8Array(100000000) }).then(
      (value) => { window.__export = { resolved: value }; }, (error) => { window.__export = { rejected: error }; });
    return true;`);
  await saveDialog(app, 180_000);
  expect(await app.invoke('cmd_get_app_info')).toMatchObject({ ok: true, value: { name: 'Lumifa' } });
  expect(await app.session.execute(`return document.querySelectorAll('[data-anim-id]').length`)).toBe(16);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  expect(await exportOutcome(app, 60_000)).toEqual({ resolved: '' });
  await waitFor(async () => (await visibleWindows(app)).length === 1, 'the dialog to close');
});

const recents = (count: number) =>
  Array.from({ length: count }, (_, i) => `\n[[recent]]\nid = "${IDS[i % IDS.length]}"\nopened_at = "2026-01-01"\n`).join('');

// Each file as the app finds it at start-up, what prefs_get then returns, one action in the
// catalogue that saves, and the file after it (a rejected file is replaced by the new state).
const toggleTurret = async (app: App) => {
  await click(app, star('microscope-turret'));
  await starred(app, 'microscope-turret');
};
const FILES: { name: string; bytes: Buffer; loads: { favorites: string[]; recents: number }; act: (app: App) => Promise<void>; after: (text: string) => boolean }[] = [
  {
    name: 'a 10 MB file (an unknown key holds the bulk)',
    bytes: Buffer.from(`favorites = ["microscope-3d"]\nnotes = "${'x'.repeat(10 << 20)}"\nrecent = []\n`),
    loads: { favorites: ['microscope-3d'], recents: 0 },
    act: toggleTurret,
    after: (text) => text === favouritesFile(['microscope-3d', 'microscope-turret']),
  },
  {
    name: '10 000 recents',
    bytes: Buffer.from(`favorites = []\n${recents(10_000)}`),
    loads: { favorites: [], recents: 10 }, // the page gets the ten newest
    // Opening a module cuts the list to the ten newest.
    act: (app) => click(app, '[data-anim-id="microscope-turret"]'),
    after: (text) => text.startsWith('favorites = []\n\n[[recent]]\nid = "microscope-turret"\n') && text.split('[[recent]]').length === 11,
  },
  {
    name: 'non-UTF-8 bytes',
    bytes: Buffer.concat([Buffer.from('favorites = ["microscope-3d", "caf'), Buffer.from([0xe9]), Buffer.from('"]\nrecent = []\n')]),
    loads: { favorites: [], recents: 0 },
    act: toggleTurret,
    after: (text) => text === favouritesFile(['microscope-turret']),
  },
  {
    name: 'a byte-order mark',
    bytes: Buffer.from('\uFEFFfavorites = ["microscope-3d"]\nrecent = []\n'),
    loads: { favorites: ['microscope-3d'], recents: 0 },
    act: toggleTurret,
    after: (text) => text === favouritesFile(['microscope-3d', 'microscope-turret']),
  },
];

test.describe('config.toml at start-up', () => {
  for (const file of FILES) {
    test(`${file.name}: loads as the store reads it, and the catalogue works`, async ({ display, home }) => {
      const { config } = appFiles(home);
      mkdirSync(join(home, '.lumifa_app'));
      writeFileSync(config, file.bytes);
      const app = await launchApp(display, home);
      try {
        await rendered(app);
        const prefs = await app.invoke('prefs_get');
        expect(prefs.ok).toBe(true);
        expect({ favorites: prefs.value.favorites, recents: prefs.value.recents.length }).toEqual(file.loads);
        expect(readFileSync(config).equals(file.bytes), 'loading leaves the file as it was').toBe(true);
        await file.act(app);
        await waitFor(async () => file.after(readFileSync(config, 'utf8')), 'the file after the action');
        expect(await mapState(display, await app.window())).toBe('IsViewable');
      } finally {
        await app.close();
      }
    });
  }
});
