// The presenter window's cost while presenting, in the real host (the lumifa executable under
// Xvfb + openbox, driven by WebKitWebDriver): the CPU the app's processes use, and their RSS,
// while one module is shown still, on one screen (the show alone) and on two RandR monitors (the
// show on the 1920 × 1080 projector, the presenter window on a 1366 × 768 laptop screen). The
// show's screen has the same size both ways; the difference is the presenter window (its web
// view, its clock ticking once a second, the relayed state).
//
// Usage: node tools/bench/presenter-window.mjs [--seconds 20] [--module fig-cutting-tool-speed]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor, xdotool } from '../../tests/host/harness.mjs';
import { rendered } from '../../tests/host/ui.mjs';
import { cpuMs, loadAverage } from './cpu.mjs';
import { descendants, processInfo } from './startup.mjs';

const { values } = parseArgs({ options: { seconds: { type: 'string', default: '20' }, module: { type: 'string', default: 'fig-cutting-tool-speed' } } });
const seconds = Number(values.seconds);

const TWO_SCREENS = [
  { name: 'teacher', x: 0, y: 0, width: 1366, height: 768 },
  { name: 'projector', x: 1366, y: 0, width: 1920, height: 1080 },
];

const rssMiB = (pid) => descendants(pid).map(processInfo).reduce((sum, p) => sum + p.rss, 0) / 1024;

async function measure(monitors) {
  const display = await startDisplay(monitors ? { monitors } : {});
  const home = makeHome();
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(
    join(home, '.lumifa_app/lessons.toml'),
    `version = 2\n[[lesson]]\nname = "课"\nmodules = ["${values.module}", "mse-origin-map"]\nnotes = ["一段备注", ""]\n`,
  );
  const app = await launchApp(display, home);
  try {
    await rendered(app);
    const main = await app.window();
    await xdotool(display, 'windowmove', '--sync', main, '0', '0');
    await waitFor(() => app.session.execute('return document.hasFocus();'), 'the focus');
    await xdotool(display, 'key', 'F5');
    await waitFor(
      () => app.session.execute(`return document.querySelector('iframe[data-shown="false"]')?.dataset.animId === 'mse-origin-map';`),
      'the show with the next module loaded ahead',
      60_000,
    );
    if (monitors)
      await waitFor(async () => ((await app.session.call('GET', '/window/handles')).length === 2 ? true : null), 'the presenter window');
    // Past the loading: what the show costs at rest.
    await new Promise((r) => setTimeout(r, 3000));
    const c0 = cpuMs(app.pid);
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const cpu = (100 * (cpuMs(app.pid) - c0)) / (Date.now() - t0);
    return { cpu, rss: rssMiB(app.pid), processes: descendants(app.pid).length };
  } finally {
    await app.close();
    await display.stop();
    await removeHome(home);
  }
}

const alone = await measure(null);
const withPresenter = await measure(TWO_SCREENS);
const row = (name, m) => `${name.padEnd(28)} ${m.cpu.toFixed(1).padStart(6)} %  ${m.rss.toFixed(0).padStart(6)} MiB  ${m.processes} processes`;
console.log(`presenting ${values.module}, CPU over ${seconds} s at rest (load average ${loadAverage()})`);
console.log(row('the show alone (one screen)', alone));
console.log(row('with the presenter window', withPresenter));
console.log(`the presenter window: +${(withPresenter.cpu - alone.cpu).toFixed(1)} % of one core, +${(withPresenter.rss - alone.rss).toFixed(0)} MiB`);
