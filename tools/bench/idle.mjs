// CPU at rest in the real host (the lumifa executable under Xvfb + openbox, driven by
// WebKitWebDriver): the catalogue, then every module open in the viewer and left alone. Each
// figure is the CPU time of the app's whole process tree over `--seconds` after `--settle`
// seconds without input, as a share of one core (100 % = one core busy).
//
// Usage: node tools/bench/idle.mjs [--settle 4] [--seconds 5] [--modules id,id…] [--build build] [--build /other/build …]
// With several --build folders each one's executable is measured in turn on the same display and
// the figures are printed side by side (the first column is the first build).
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: {
    settle: { type: 'string', default: '4' },
    seconds: { type: 'string', default: '5' },
    modules: { type: 'string' },
    build: { type: 'string', multiple: true },
    'json-out': { type: 'boolean' },
  },
});
const SETTLE_MS = Number(values.settle) * 1000;
const SECONDS = Number(values.seconds);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measureBuild() {
  const { waitFor } = await import('../../tests/host/harness.mjs');
  const { withCatalogue } = await import('./host-app.mjs');
  const { cpuMs } = await import('./cpu.mjs');
  const { readModules } = await import('../modules/modules.mjs');
  return withCatalogue(async (app) => {
    const s = app.session;
    // Share of one core used by the app's process tree over the measuring window.
    const atRest = async () => {
      await sleep(SETTLE_MS);
      const c0 = cpuMs(app.pid);
      const t0 = Date.now();
      await sleep(SECONDS * 1000);
      return (100 * (cpuMs(app.pid) - c0)) / (Date.now() - t0);
    };
    const rows = [{ id: 'catalogue', kind: '', cpu: await atRest() }];
    const only = values.modules?.split(',');
    for (const m of readModules().filter((x) => !only || only.includes(x.id))) {
      await s.switchToFrame(null);
      await s.execute("document.querySelector('nav button')?.click(); return true;");
      await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${m.id}"]') !== null && document.querySelector('iframe') === null`), 'the catalogue');
      await s.execute(`document.querySelector('[data-anim-id="${m.id}"]').click(); return true;`);
      const frame = await waitFor(() => s.find('iframe'), 'the viewer frame');
      await s.switchToFrame(frame);
      await waitFor(() => s.execute("return document.readyState === 'complete'"), `${m.id} loaded`);
      await s.switchToFrame(null);
      rows.push({ id: m.id, kind: m.record.kind, cpu: await atRest() });
    }
    return rows;
  });
}

if (values['json-out']) {
  process.stdout.write(JSON.stringify(await measureBuild()));
} else {
  const { loadAverage } = await import('./cpu.mjs');
  const builds = values.build ?? ['build'];
  const load = loadAverage();
  const results = builds.map((b) => {
    const out = execFileSync(
      process.execPath,
      [fileURLToPath(import.meta.url), '--json-out', '--settle', values.settle, '--seconds', values.seconds, ...(values.modules ? ['--modules', values.modules] : [])],
      { env: { ...process.env, LUMIFA_BUILD_DIR: resolve(b) }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 24 },
    );
    return JSON.parse(out);
  });
  console.table(
    results[0].map((row, i) => ({
      module: row.kind ? `${row.kind}: ${row.id}` : row.id,
      ...Object.fromEntries(results.map((r, b) => [`${builds[b]} CPU % of a core`, r[i].cpu.toFixed(1)])),
    })),
  );
  console.log(`CPU of the app's process tree at rest: ${SECONDS} s after ${values.settle} s settling; load average ${load} → ${loadAverage()}`);
}
