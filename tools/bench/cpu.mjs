// CPU time of a process tree and the machine's load, for benchmarks on a shared machine: frame
// rates there move with what else runs; CPU time per frame much less.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { descendants } from './startup.mjs';

const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** CPU time (ms, user + system, all threads) used so far by process `pid` and its descendants. */
export function cpuMs(pid) {
  let ticks = 0;
  for (const p of descendants(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // the process ended meanwhile
    }
  }
  return ticks * TICK_MS;
}

/** The one-minute load average. */
export const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ')[0];

/**
 * Frames a page counts in `window.__frames` per second over `seconds`, and the CPU time the app
 * (`pid` and its descendants) spent per frame meanwhile.
 */
export async function framesPerSecond(session, pid, seconds) {
  const f0 = await session.execute('return window.__frames');
  const c0 = cpuMs(pid);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const f1 = await session.execute('return window.__frames');
  const c1 = cpuMs(pid);
  return { fps: (f1 - f0) / ((Date.now() - t0) / 1000), cpuPerFrame: (c1 - c0) / Math.max(1, f1 - f0), seconds };
}

/** "… frames/s over … s (CPU … ms per frame)" for what framesPerSecond measured. */
export const describeRate = ({ fps, cpuPerFrame, seconds }) =>
  `${fps.toFixed(1)} frames/s over ${seconds} s (CPU ${cpuPerFrame.toFixed(1)} ms per frame)`;
