// What large messages to the command channel cost the host, in the real host (the lumifa
// executable under Xvfb + openbox, driven by WebKitWebDriver). For each size and each way in, the
// catalogue page posts one message and, right behind it, a one-byte ping without the token; the
// ping's answer can only come once the host's main thread has dealt with the big message, so
// "main thread" is the time from the big message having left the page to the ping's answer.
// "peak" is the host process's peak RSS above its RSS before the message (the peak is reset
// first), "after" its RSS above that baseline 5 s later. Every case runs in a fresh app.
//
// Ways in: "bridge" calls export_png through the page's bridge (the top frame's token) with
// "data" a string of that many characters (refused, export_png takes bytes: no dialog opens);
// "bridge typed" passes a Uint8Array of that many bytes as "data" to prefs_get (which takes it
// and ignores it, so no dialog opens); "no token" and "no token
// typed" post the same requests straight to the message handler without the token, as a
// script in a sandboxed frame could while the handler was reachable from page scripts (where it
// is not, the case says so).
//
// Usage: node tools/bench/messages.mjs [--sizes 1,10,100] [--ways bridge,no-token,...]
//        [--timeout 150]   (seconds per case; a case that takes longer is reported as such)
// LUMIFA_APP=<path to a lumifa executable> measures another build.
import { readFileSync, writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';

const { values } = parseArgs({
  options: {
    sizes: { type: 'string', default: '1,10,100' },
    ways: { type: 'string', default: 'bridge,bridge-typed,no-token,no-token-typed' },
    timeout: { type: 'string', default: '150' },
  },
});
const SIZES = values.sizes.split(',').map(Number);
const WAYS = values.ways.split(',');
const TIMEOUT = Number(values.timeout) * 1000;

const rssKiB = (pid, field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

async function measure(display, way, megabytes) {
  const home = makeHome();
  const app = await launchApp(display, home);
  try {
    const s = app.session;
    await waitFor(() => s.execute('return document.querySelectorAll("[data-anim-id]").length === 16'), 'the catalogue');
    await new Promise((r) => setTimeout(r, 2000));
    const baseline = rssKiB(app.pid, 'VmRSS');
    writeFileSync(`/proc/${app.pid}/clear_refs`, '5'); // resets VmHWM to the current RSS
    // While the host's main thread is stuck, the driver's own answer waits too: a time-out of
    // this call is not a failure, the polling below goes on.
    await s.execute(
      `const [way, size] = arguments;
       const raw = window.webkit?.messageHandlers?.lumifa;
       window.__bench = {};
       if (!way.startsWith('bridge') && !raw) {
         window.__bench = { big: { ms: 0, reply: 'no message handler in the page world' }, ping: { ms: 0 } };
         return true;
       }
       const data = way.endsWith('typed') ? new Uint8Array(size) : 'A'.repeat(size - 1) + '!';
       const args = { name: 'x.png', data };
       const cmd = way === 'bridge-typed' ? 'prefs_get' : 'export_png';
       const big = way.startsWith('bridge') ? window.__SHELL_INTERNALS__.invoke(cmd, args)
                                           : raw.postMessage({ cmd, args });
       const left = performance.now();
       const done = (key) => (reply) => { window.__bench[key] = { ms: performance.now() - left, reply: String(reply && (reply.error ?? reply)).slice(0, 120) }; };
       Promise.resolve(big).then(done('big'), done('big'));
       window.__SHELL_INTERNALS__.invoke('cmd_get_app_info').then(done('ping'), done('ping'));
       return true;`,
      way,
      megabytes * 1e6,
    ).catch(() => {});
    const started = Date.now();
    let peak = 0;
    const result = await waitFor(
      async () => {
        peak = Math.max(peak, rssKiB(app.pid, 'VmHWM'));
        if (Date.now() - started > TIMEOUT) return { timedOut: true };
        const bench = await s.execute('return window.__bench');
        return bench.big && bench.ping ? bench : undefined;
      },
      'the answers',
      TIMEOUT + 60_000,
      200,
    );
    peak = Math.max(peak, rssKiB(app.pid, 'VmHWM'));
    if (result.timedOut) return { way, megabytes, mainThread: `> ${TIMEOUT / 1000} s`, peak: mib(peak - baseline) };
    await new Promise((r) => setTimeout(r, 5000));
    return {
      way,
      megabytes,
      mainThread: `${result.ping.ms.toFixed(0)} ms`,
      reply: result.big.reply,
      peak: `+${mib(peak - baseline)}`,
      after: `+${mib(rssKiB(app.pid, 'VmRSS') - baseline)}`,
    };
  } finally {
    await Promise.race([app.close(), new Promise((r) => setTimeout(r, 20_000))]).catch(() => {});
    try {
      process.kill(app.pid, 'SIGKILL');
    } catch {}
    await removeHome(home);
  }
}

const display = await startDisplay();
try {
  for (const megabytes of SIZES) {
    for (const way of WAYS) {
      const r = await measure(display, way, megabytes);
      console.log(`${String(megabytes).padStart(4)} MB  ${way.padEnd(15)} main thread ${r.mainThread.padStart(9)}  peak ${String(r.peak).padStart(10)}  after ${String(r.after ?? '-').padStart(9)}  ${r.reply ?? ''}`);
    }
  }
} finally {
  await display.stop();
}
