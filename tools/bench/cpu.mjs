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
