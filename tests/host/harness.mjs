// Runs the real Lumifa executable for tests: its own X display (Xvfb + openbox, so the window
// manager behaves as on a desktop), a temporary home folder, and WebKitWebDriver driving the
// window's web view. Every process started here is stopped by its own pid.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { BUILD, REPO } from '../support/serve.mjs';
import { Session } from './webdriver.mjs';

const run = promisify(execFile);
// LUMIFA_APP runs another build of the executable (benchmarks compare builds with it).
export const APP = process.env.LUMIFA_APP || join(BUILD, 'lumifa');
export const WINDOW_TITLE = 'Lumifa · 材料演示动画';

/** Polls `probe` until it returns a truthy value; throws with `what` after `timeout` ms. */
export async function waitFor(probe, what, timeout = 30_000, interval = 50) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

function stopProcess(child) {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once('exit', () => done());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 5000).unref();
  });
}

async function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

/**
 * Starts Xvfb on a free display number with openbox managing it (`openboxConfig`: its rc.xml).
 * `monitors` ({name, x, y, width, height} each) splits the one screen into RandR monitors, as a
 * laptop beside a projector shows.
 */
export async function startDisplay({ openboxConfig, monitors } = {}) {
  const width = monitors ? Math.max(...monitors.map((m) => m.x + m.width)) : 1920;
  const height = monitors ? Math.max(...monitors.map((m) => m.y + m.height)) : 1080;
  // Without a client the server resets and forgets its monitors: it must not, while they are set.
  const keep = monitors ? ['-noreset'] : [];
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', ...keep], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const number = await new Promise((ok, fail) => {
    let seen = '';
    xvfb.stdio[3].on('data', (chunk) => {
      seen += chunk.toString();
      if (seen.includes('\n')) ok(seen.trim());
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb exited with ${code}`)));
  });
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  // The first monitor takes the screen's output (its automatic monitor, covering all, goes).
  for (const [i, m] of (monitors ?? []).entries())
    await run('xrandr', ['--setmonitor', m.name, `${m.width}/0x${m.height}/0+${m.x}+${m.y}`, i === 0 ? 'screen' : 'none'], { env });
  const wm = spawn('openbox', ['--sm-disable', ...(openboxConfig ? ['--config-file', openboxConfig] : [])], { env, stdio: 'ignore' });
  await waitFor(async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env })).stdout.includes('window id'), 'openbox');
  return {
    display,
    env,
    async stop() {
      await stopProcess(wm);
      await stopProcess(xvfb);
    },
  };
}

/** The home's Pictures folder, named as on a Chinese desktop; the save dialog starts there. */
export const PICTURES = '图片';

/**
 * Makes a fresh home folder; the app's config, log and web data all live below it. Its XDG
 * user-dirs file names the Pictures folder, as a desktop session writes it.
 */
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'lumifa-home-'));
  mkdirSync(join(home, PICTURES));
  mkdirSync(join(home, '.config'));
  writeFileSync(join(home, '.config/user-dirs.dirs'), `XDG_PICTURES_DIR="$HOME/${PICTURES}"\n`);
  return home;
}

export function homeEnv(home) {
  const env = {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
  };
  return env;
}

/** Removes a home folder; the web process may still be flushing its caches for a moment. */
export function removeHome(home) {
  return waitFor(async () => {
    rmSync(home, { recursive: true, force: true });
    return true;
  }, `removal of ${home}`, 15_000, 200);
}

/** Where the app keeps its files for a home folder made by makeHome(). */
export function appFiles(home) {
  const data = join(home, '.local/share/app.lumifa.Lumifa');
  return { config: join(home, '.lumifa_app/config.toml'), log: join(data, 'logs/Lumifa.log'), data };
}

/**
 * Starts the app under WebKitWebDriver on `display` with `home` (and `extraEnv`, such as a
 * locale), waits for the catalogue to load and returns the session with helpers. The app's
 * stdout and stderr are collected in `output`.
 */
export async function launchApp(display, home, extraEnv = {}) {
  const port = await freePort();
  const exitFile = join(home, '.lumifa-exit-status');
  rmSync(exitFile, { force: true });
  rmSync(`${exitFile}.pid`, { force: true });
  const env = { ...display.env, ...homeEnv(home), ...extraEnv, LUMIFA_APP: APP, LUMIFA_EXIT_FILE: exitFile };
  delete env.USERPROFILE;
  // The app starts in its home, as from a desktop launcher: a dialog that opens in the working
  // folder writes there, never into the repository.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, cwd: home, stdio: ['ignore', 'pipe', 'pipe'] });
  const app = { output: '', driver, home, display };
  driver.stdout.on('data', (c) => (app.output += c.toString()));
  driver.stderr.on('data', (c) => (app.output += c.toString()));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');
  app.session = await Session.create(base, {
    'webkitgtk:browserOptions': { binary: join(REPO, 'tests/host/app-wrapper.sh'), args: ['--automation'] },
  });
  await waitFor(() => app.session.execute('return document.readyState === "complete"'), 'the catalogue document');

  /** Calls a host command through the page's bridge: {ok: true, value} or {ok: false, error}. */
  app.invoke = (cmd, args) =>
    app.session.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__SHELL_INTERNALS__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      cmd,
      args ?? {},
    );
  /** Resolves with the app's exit status once it has ended. */
  app.exitStatus = () =>
    waitFor(async () => existsSync(exitFile) && readFileSync(exitFile, 'utf8').trim() !== '', 'the app to exit').then(() =>
      Number(readFileSync(exitFile, 'utf8').trim()),
    );
  app.pid = Number(await waitFor(async () => readFileSync(`${exitFile}.pid`, 'utf8').trim(), 'the app pid'));
  /** Returns the X id of this app's main window. */
  app.window = () => findWindow(display, app.pid);
  // Pictures come from the X server, as the screen shows the window, not from the engine's own
  // snapshot: without a GPU the engine presents frames through shared memory, and there
  // WebKitWebDriver's screenshot waits, after a module's frame has been replaced, for a frame
  // it is never told about (while the window shows the module).
  app.session.screenshot = async () =>
    (await run('import', ['-window', await app.window(), 'PNG24:-'], { env: display.env, encoding: 'buffer', maxBuffer: 64 << 20 })).stdout;
  /** Ends the session (the driver stops the app), waits for the app to be gone, stops the driver. */
  app.close = async () => {
    await app.session.delete().catch(() => {});
    await waitFor(async () => existsSync(exitFile), 'the app to end', 15_000).catch(() => process.kill(app.pid, 'SIGKILL'));
    await stopProcess(driver);
  };
  return app;
}

/** Returns the X id of the main window of the app with this pid, once it exists. */
export async function findWindow(display, pid) {
  return waitFor(async () => {
    const { stdout } = await run('xdotool', ['search', '--all', '--pid', String(pid), '--name', `^${WINDOW_TITLE}$`], { env: display.env });
    return stdout.trim().split('\n')[0];
  }, 'the main window');
}

/** Returns "IsViewable", "IsUnMapped" or "IsUnviewable" for an X window. */
export async function mapState(display, windowId) {
  const { stdout } = await run('xwininfo', ['-id', windowId], { env: display.env });
  return /Map State: (\w+)/.exec(stdout)?.[1];
}

/** Returns a window's width in pixels, as the X server has it. */
export async function windowWidth(display, windowId) {
  const { stdout } = await run('xwininfo', ['-id', windowId], { env: display.env });
  return Number(/Width: (\d+)/.exec(stdout)?.[1]);
}

/** Runs xdotool with the display's environment. */
export function xdotool(display, ...args) {
  return run('xdotool', args, { env: display.env });
}
