// Start-up and memory of Lumifa against the bare-engine baseline (lumifa-baseline), each run
// on its own Xvfb + openbox display.
//
// Usage: node tools/bench/startup.mjs [--runs 10]
// Prints, for both programs: median time from exec to the window being shown, total RSS of the
// process and its web-engine children 2 s after the window appeared, and the executable size.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs, promisify } from 'node:util';
import { BUILD } from '../../tests/support/serve.mjs';
import { APP, homeEnv, makeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';

const run = promisify(execFile);
const { values } = parseArgs({ options: { runs: { type: 'string', default: '10' } } });
const runs = Number(values.runs);

// The baseline loads the same catalogue document from disk; its root-relative asset URLs are made
// relative to the folder so that they resolve there.
const content = join(BUILD, 'content');
const diskCopy = mkdtempSync(join(tmpdir(), 'lumifa-baseline-'));
writeFileSync(join(diskCopy, 'index.html'), readFileSync(join(content, 'index.html'), 'utf8').replace(/(src|href)="\//g, '$1="./'));
for (const entry of ['assets', 'animations', 'lumifa.svg']) symlinkSync(join(content, entry), join(diskCopy, entry));

const programs = [
  { name: 'lumifa', binary: APP, args: [], title: 'Lumifa · 材料演示动画' },
  { name: 'baseline', binary: join(BUILD, 'lumifa-baseline'), args: [diskCopy], title: 'Lumifa baseline' },
];

function descendants(pid) {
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

function rssKiB(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

async function measure(display, program) {
  const home = makeHome();
  const started = performance.now();
  const child = spawn(program.binary, program.args, { env: { ...display.env, ...homeEnv(home) }, stdio: 'ignore' });
  await waitFor(async () => {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${program.title}$`], { env: display.env });
    return stdout.trim();
  }, `${program.name} window`, 60_000, 5);
  const shown = performance.now() - started;
  await new Promise((r) => setTimeout(r, 2000));
  const processes = descendants(child.pid);
  const rss = processes.reduce((sum, pid) => sum + rssKiB(pid), 0);
  child.kill('SIGTERM');
  await new Promise((r) => child.once('exit', r));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  return { shown, rss, processes: processes.length };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const display = await startDisplay();
const results = Object.fromEntries(programs.map((p) => [p.name, []]));
try {
  for (let i = 0; i < runs; i++) for (const p of programs) results[p.name].push(await measure(display, p));
} finally {
  await display.stop();
  rmSync(diskCopy, { recursive: true, force: true });
}

const row = (p) => {
  const r = results[p.name];
  return {
    program: p.name,
    'exec → shown (ms, median)': median(r.map((x) => x.shown)).toFixed(0),
    'RSS all processes (MiB, median)': (median(r.map((x) => x.rss)) / 1024).toFixed(1),
    processes: median(r.map((x) => x.processes)),
    'executable (KiB)': (statSync(p.binary).size / 1024).toFixed(0),
  };
};
const [app, base] = programs.map(row);
console.table([app, base]);
console.log(`start-up ratio ${(app['exec → shown (ms, median)'] / base['exec → shown (ms, median)']).toFixed(3)} (target ≤ 1.10)`);
console.log(`RSS ratio      ${(app['RSS all processes (MiB, median)'] / base['RSS all processes (MiB, median)']).toFixed(3)} (target ≤ 1.15)`);
console.log(`runs: ${runs} each, alternating`);
