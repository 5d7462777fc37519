// CPU at rest in the real host (the lumifa executable under Xvfb + openbox, driven by
// WebKitWebDriver): the catalogue just after start and once more after that, then every module
// open in the viewer and left alone, then the module given by --minimized (one that animates
// without end) with the window minimized. Each figure is the CPU time of the app's whole process tree over `--seconds` after `--settle`
// seconds without input, as a share of one core (100 % = one core busy). Last, the same for the
// bare engine (lumifa-baseline of ./build: a GTK window with one web view), once with an empty
// page — the floor any window of this engine costs at rest — and once with the catalogue loaded
// from disk (outside the host its host calls fail).
//
// Usage: node tools/bench/idle.mjs [--settle 4] [--seconds 5] [--modules id,id…] [--minimized id]
//                                  [--build build] [--build /other/build …]
// With several --build folders each one's executable is measured in turn on the same display and
// the figures are printed side by side (the first column is the first build).
import { execFileSync, spawn } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { resolve, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: {
    settle: { type: 'string', default: '4' },
    seconds: { type: 'string', default: '5' },
    modules: { type: 'string' },
    minimized: { type: 'string', default: 'materials-origin-map' },
    build: { type: 'string', multiple: true },
    'json-out': { type: 'boolean' },
  },
});
const SETTLE_MS = Number(values.settle) * 1000;
const SECONDS = Number(values.seconds);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Share of one core used by process `pid`'s tree over the measuring window, after settling.
async function atRest(pid) {
  const { cpuMs } = await import('./cpu.mjs');
  await sleep(SETTLE_MS);
  const c0 = cpuMs(pid);
  const t0 = Date.now();
  await sleep(SECONDS * 1000);
  return (100 * (cpuMs(pid) - c0)) / (Date.now() - t0);
}

async function measureBuild() {
  const { waitFor, xdotool } = await import('../../tests/host/harness.mjs');
  const { withCatalogue } = await import('./host-app.mjs');
  const { readModules } = await import('../modules/modules.mjs');
  return withCatalogue(async (app, display) => {
    const s = app.session;
    const open = async (id) => {
      await s.switchToFrame(null);
      await s.execute("document.querySelector('nav button')?.click(); return true;");
      await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${id}"]') !== null && document.querySelector('iframe') === null`), 'the catalogue');
      await s.execute(`document.querySelector('[data-anim-id="${id}"]').click(); return true;`);
      const frame = await waitFor(() => s.find('iframe'), 'the viewer frame');
      await s.switchToFrame(frame);
      await waitFor(() => s.execute("return document.readyState === 'complete'"), `${id} loaded`);
      await s.switchToFrame(null);
    };
    // Just after start the catalogue still finishes work of its start-up for some seconds.
    const rows = [{ id: 'catalogue, just started', kind: '', cpu: await atRest(app.pid) }];
    rows.push({ id: 'catalogue', kind: '', cpu: await atRest(app.pid) });
    const only = values.modules?.split(',');
    for (const m of readModules().filter((x) => !only || only.includes(x.id))) {
      await open(m.id);
      rows.push({ id: m.id, kind: m.record.kind, cpu: await atRest(app.pid) });
    }
    if (values.minimized) {
      await open(values.minimized);
      const win = await app.window();
      await xdotool(display, 'windowminimize', '--sync', win);
      rows.push({ id: `${values.minimized}, window minimized`, kind: '', cpu: await atRest(app.pid) });
      await xdotool(display, 'windowactivate', '--sync', win);
    }
    return rows;
  });
}

// The bare engine at rest with the catalogue (a copy on disk), or with an empty page.
async function measureBaseline(empty) {
  const { startDisplay, makeHome, homeEnv, removeHome, waitFor, xdotool } = await import('../../tests/host/harness.mjs');
  const { BUILD } = await import('../../tests/support/serve.mjs');
  const { diskCopyOfCatalogue } = await import('./startup.mjs');
  const display = await startDisplay();
  const home = makeHome();
  const copy = diskCopyOfCatalogue();
  if (empty) writeFileSync(join(copy, 'index.html'), '<!doctype html><title>empty</title>');
  const child = spawn(join(BUILD, 'lumifa-baseline'), [copy], { env: { ...display.env, ...homeEnv(home) }, stdio: 'ignore' });
  try {
    // Shown once its first load has finished, as the app's window is once the catalogue is drawn.
    await waitFor(async () => (await xdotool(display, 'search', '--onlyvisible', '--name', '^Lumifa baseline$')).stdout.trim(), 'the baseline window', 60_000);
    return await atRest(child.pid);
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    rmSync(copy, { recursive: true, force: true });
    await removeHome(home);
    await display.stop();
  }
}

if (values['json-out']) {
  process.stdout.write(JSON.stringify(await measureBuild()));
} else {
  const { loadAverage } = await import('./cpu.mjs');
  const builds = values.build ?? ['build'];
  const load = loadAverage();
  const results = builds.map((b) => {
    const args = ['--json-out', '--settle', values.settle, '--seconds', values.seconds, '--minimized', values.minimized];
    if (values.modules) args.push('--modules', values.modules);
    const out = execFileSync(process.execPath, [fileURLToPath(import.meta.url), ...args], {
      env: { ...process.env, LUMIFA_BUILD_DIR: resolve(b) },
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'inherit'],
      maxBuffer: 1 << 24,
    });
    return JSON.parse(out);
  });
  // The engine is the system's: one bare window stands for every build.
  const [empty, catalogue] = [await measureBaseline(true), await measureBaseline(false)];
  const column = (b) => `${builds[b]} CPU % of a core`;
  console.table([
    ...results[0].map((row, i) => ({
      module: row.kind ? `${row.kind}: ${row.id}` : row.id,
      ...Object.fromEntries(results.map((r, b) => [column(b), r[i].cpu.toFixed(1)])),
    })),
    { module: 'bare engine (lumifa-baseline), empty page', [column(0)]: empty.toFixed(1) },
    { module: 'bare engine (lumifa-baseline), the catalogue from disk', [column(0)]: catalogue.toFixed(1) },
  ]);
  console.log(`CPU of the app's process tree at rest: ${SECONDS} s after ${values.settle} s settling; load average ${load} → ${loadAverage()}`);
}
