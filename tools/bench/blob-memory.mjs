// Memory of the app's processes together (the host, its web process and its network process)
// while the catalogue page keeps making blobs, in the real host. The page makes a 32 MiB blob
// every 100 ms and keeps it, up to --max MiB; the engine keeps blob data in the network process.
// Every 500 ms the RSS of each process is sampled; the run prints the peak of the sum, the
// processes at that moment, whether the page was stopped and reloaded (its marker gone),
// and the sum 10 s after the page dropped its blobs (or was stopped).
// TRACE=1 prints every sample.
//
// Usage: node tools/bench/blob-memory.mjs [--max 4096]
// LUMIFA_APP=<path to a lumifa executable> measures another build.
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { descendants } from './startup.mjs';
import { withCatalogue } from './host-app.mjs';

const { values } = parseArgs({ options: { max: { type: 'string', default: '4096' } } });
const MAX_MIB = Number(values.max);

/** RSS in MiB of each process of the app's tree, by name (threads' names are the engine's). */
function tree(pid) {
  const out = {};
  for (const p of descendants(pid)) {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'utf8');
      const name = /Name:\s+(\S+)/.exec(status)[1];
      out[name] = (out[name] ?? 0) + Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
    } catch {
      // the process ended meanwhile
    }
  }
  return out;
}
const sum = (t) => Object.values(t).reduce((a, b) => a + b, 0);
const round = (t) => Object.fromEntries(Object.entries(t).map(([k, v]) => [k, Math.round(v)]));

const result = await withCatalogue(async (app) => {
  const before = tree(app.pid);
  await app.session.execute(
    `window.__blobs = [];
     const timer = setInterval(() => {
       if (window.__blobs.length * 32 >= arguments[0]) return clearInterval(timer);
       window.__blobs.push(new Blob([new Uint8Array(32 << 20).fill(7)]));
     }, 100);
     return true;`,
    MAX_MIB,
  );
  let peak = { total: 0 };
  const end = Date.now() + (MAX_MIB / 32) * 100 + 20_000;
  let stopped = false;
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 500));
    const now = tree(app.pid);
    if (process.env.TRACE) console.log(JSON.stringify(round(now)));
    if (sum(now) > peak.total) peak = { total: sum(now), processes: now };
    if (/exceeded (its|their) memory limit/.test(app.output)) {
      stopped = true;
      break;
    }
    const blobs = await app.session.execute('return window.__blobs.length').catch(() => 0);
    if (blobs * 32 >= MAX_MIB) break;
  }
  await app.session.execute('window.__blobs = []; return true').catch(() => {});
  await new Promise((r) => setTimeout(r, 10_000));
  const after = tree(app.pid);
  return { before, peak, stopped, after };
});

console.log(`blobs up to ${MAX_MIB} MiB, RSS of the app's processes together (MiB):`);
console.log(`  before:  ${Math.round(sum(result.before))}  ${JSON.stringify(round(result.before))}`);
console.log(`  peak:    ${Math.round(result.peak.total)}  ${JSON.stringify(round(result.peak.processes ?? {}))}`);
console.log(`  page stopped and reloaded: ${result.stopped ? 'yes' : 'no'}`);
console.log(`  10 s after the page dropped its blobs: ${Math.round(sum(result.after))}  ${JSON.stringify(round(result.after))}`);
