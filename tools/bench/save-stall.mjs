// How long the host's main thread stalls while the catalogue saves: a burst of favourite toggles
// (each one writes config.toml and waits for the disk) on a disk made slow on purpose (fsync and
// fdatasync each take --delay ms, from a preloaded shim built here). While the burst runs the page
// pings the host with cmd_get_app_info, a command the main thread answers itself, every 2 ms; the
// longest ping is the longest time the main thread could not answer. "burst" is the time until
// the last save has answered (the data is on disk by then).
//
// Usage: node tools/bench/save-stall.mjs [--saves 100] [--delay 20] [--runs 3]
// LUMIFA_APP=<path to a lumifa executable> measures another build.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { withCatalogue } from './host-app.mjs';

const { values } = parseArgs({
  options: {
    saves: { type: 'string', default: '100' },
    delay: { type: 'string', default: '20' },
    runs: { type: 'string', default: '3' },
  },
});

const shim = join(mkdtempSync(join(tmpdir(), 'lumifa-slow-fsync-')), 'slow_fsync.so');
execFileSync('cc', ['-O2', '-shared', '-fPIC', '-o', shim, join(dirname(fileURLToPath(import.meta.url)), 'slow-fsync', 'slow_fsync.c'), '-ldl']);

const burst = (app, saves) =>
  app.session.executeAsync(
    `const [saves, done] = [arguments[0], arguments[arguments.length - 1]];
     const shell = window.__SHELL_INTERNALS__;
     (async () => {
       let finished = false, longest = 0, pings = 0;
       const pinging = (async () => {
         while (!finished) {
           const start = performance.now();
           await shell.invoke('cmd_get_app_info');
           longest = Math.max(longest, performance.now() - start);
           pings++;
           await new Promise((r) => setTimeout(r, 2));
         }
       })();
       const start = performance.now();
       const toggles = [];
       for (let i = 0; i < saves; i++) toggles.push(shell.invoke('fav_toggle', { id: 'microscope-3d' }));
       await Promise.all(toggles);
       const burst = performance.now() - start;
       finished = true;
       await pinging;
       return { longest, burst, pings };
     })().then(done, (e) => done({ error: String(e) }));`,
    [saves],
  );

const results = [];
for (let run = 0; run < Number(values.runs); run++) {
  const result = await withCatalogue((app) => burst(app, Number(values.saves)), {
    LD_PRELOAD: shim,
    LUMIFA_FSYNC_DELAY_MS: values.delay,
  });
  if (result.error) throw new Error(result.error);
  results.push(result);
  console.log(`run ${run + 1}: longest main-thread stall ${result.longest.toFixed(0)} ms, burst ${result.burst.toFixed(0)} ms, ${result.pings} pings`);
}
const median = (key) => results.map((r) => r[key]).sort((a, b) => a - b)[Math.floor(results.length / 2)];
console.log(
  `${values.saves} saves, fsync +${values.delay} ms: longest main-thread stall ${median('longest').toFixed(0)} ms (median of ${results.length}), burst ${median('burst').toFixed(0)} ms`,
);
