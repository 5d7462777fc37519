// Start-up and memory of Lumifa against the bare-engine baseline (lumifa-baseline), each run
// on its own Xvfb + openbox display.
//
// Usage: node tools/bench/startup.mjs [--runs 10] [--compare <another lumifa executable>]
// --compare adds a third row, run in turn with the other two: an earlier build for a
// before/after table from one run. Prints, for every program: median time from exec to the window being shown, the RSS of each of
// its processes (the UI process and the web engine's children) 2 s after the window appeared, and
// the executable size. tools/bench/report.mjs prints these beside the module figures.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';
import { BUILD } from '../../tests/support/serve.mjs';
import { APP, homeEnv, makeHome, removeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';

const run = promisify(execFile);
// The baseline loads the same catalogue document from disk; its root-relative asset URLs are made
// relative to the folder so that they resolve there.
export function diskCopyOfCatalogue() {
  const content = join(BUILD, 'content');
  const dir = mkdtempSync(join(tmpdir(), 'lumifa-baseline-'));
  writeFileSync(join(dir, 'index.html'), readFileSync(join(content, 'index.html'), 'utf8').replace(/(src|href)="\//g, '$1="./'));
  for (const entry of ['assets', 'animations', 'lumifa.svg']) symlinkSync(join(content, entry), join(dir, entry));
  return dir;
}

export function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) for (const [child, parent] of parents) if (parent === out[i]) out.push(child);
  return out;
}

export function processInfo(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return { name: /Name:\s+(\S+)/.exec(status)?.[1] ?? '?', rss: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) };
  } catch {
    return { name: '?', rss: 0 };
  }
}

async function measure(display, program) {
  const home = makeHome();
  const started = performance.now();
  const child = spawn(program.binary, program.args, { env: { ...display.env, ...homeEnv(home), ...program.env }, stdio: 'ignore' });
  await waitFor(async () => {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${program.title}$`], { env: display.env });
    return stdout.trim();
  }, `${program.name} window`, 60_000, 5);
  const shown = performance.now() - started;
  await new Promise((r) => setTimeout(r, 2000));
  const processes = descendants(child.pid).map(processInfo);
  child.kill('SIGTERM');
  await new Promise((r) => child.once('exit', r));
  await removeHome(home);
  return { shown, processes };
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Runs the programs `runs` times, in turn; returns one summary row per program: Lumifa, the
 * baseline, then each of `others` ({name, binary, env?}: further Lumifa executables or settings).
 */
export async function measureStartup(display, runs, others = []) {
  const diskCopy = diskCopyOfCatalogue();
  const programs = [
    { name: 'lumifa', binary: APP, args: [], title: 'Lumifa · 材料演示动画' },
    { name: 'baseline', binary: join(BUILD, 'lumifa-baseline'), args: [diskCopy], title: 'Lumifa baseline' },
    ...others.map((o) => ({ args: [], title: 'Lumifa · 材料演示动画', ...o })),
  ];
  const results = Object.fromEntries(programs.map((p) => [p.name, []]));
  try {
    for (let i = 0; i < runs; i++) for (const p of programs) results[p.name].push(await measure(display, p));
  } finally {
    rmSync(diskCopy, { recursive: true, force: true });
  }
  return programs.map((p) => {
    const r = results[p.name];
    const byProcess = {};
    for (const sample of r) for (const { name, rss } of sample.processes) (byProcess[name] ??= []).push(rss);
    return {
      program: p.name,
      shownMs: median(r.map((x) => x.shown)),
      rssMiB: median(r.map((x) => x.processes.reduce((sum, q) => sum + q.rss, 0))) / 1024,
      rssByProcessMiB: Object.fromEntries(Object.entries(byProcess).map(([n, xs]) => [n, median(xs) / 1024])),
      executableKiB: statSync(p.binary).size / 1024,
    };
  });
}

/** Prints the start-up rows and their ratios against the baseline. */
export function printStartup([app, base, ...others], runs) {
  const cell = (row) => ({
    program: row.program,
    'exec → shown (ms)': row.shownMs.toFixed(0),
    'RSS total (MiB)': row.rssMiB.toFixed(1),
    ...Object.fromEntries(Object.entries(row.rssByProcessMiB).map(([n, v]) => [`RSS ${n}`, v.toFixed(1)])),
    'executable (KiB)': row.executableKiB.toFixed(0),
  });
  console.table([cell(app), cell(base), ...others.map(cell)]);
  for (const row of [app, ...others]) {
    console.log(`${row.program}: start-up ratio ${(row.shownMs / base.shownMs).toFixed(3)}, RSS ratio ${(row.rssMiB / base.rssMiB).toFixed(3)} against the baseline`);
  }
  console.log(`medians of ${runs} runs each, in turn`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { values } = parseArgs({ options: { runs: { type: 'string', default: '10' }, compare: { type: 'string' } } });
  const runs = Number(values.runs);
  const others = values.compare ? [{ name: 'compared', binary: values.compare }] : [];
  const display = await startDisplay();
  try {
    printStartup(await measureStartup(display, runs, others), runs);
  } finally {
    await display.stop();
  }
}
