// Frame rate of the origin maps' demo playback in the real host (the lumifa executable under
// Xvfb + openbox, driven by WebKitWebDriver, through the catalogue's viewer): the playback button
// is pressed, and once the fly lines are drawn in, the frames the page gets per second are
// counted (animation-frame callbacks, which the engine runs once per painted frame), in the
// viewer's stage and with the map's own full-screen button. The CPU time of the app's processes
// per frame is printed beside it: a figure that other work on a loaded machine disturbs less.
//
// Usage: node tools/bench/maps-host.mjs [--seconds 5] [--shots <folder for screenshots>]
// LUMIFA_BUILD_DIR=<another build folder> measures that build's executable.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { waitFor } from '../../tests/host/harness.mjs';
import { withCatalogue } from './host-app.mjs';
import { describeRate, framesPerSecond, loadAverage } from './cpu.mjs';

const { values } = parseArgs({ options: { seconds: { type: 'string', default: '5' }, shots: { type: 'string' } } });
const SECONDS = Number(values.seconds);
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

// Counts animation frames from now on in window.__frames.
const COUNT_FRAMES = `
  window.__frames = 0;
  const tick = () => { window.__frames++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return true;`;

const rate = async (s, pid) => `${describeRate(await framesPerSecond(s, pid, SECONDS))}, load average ${loadAverage()}`;

await withCatalogue(async (app, display) => {
  const s = app.session;
  for (const id of ['materials-origin-map', 'mse-origin-map']) {
    await s.switchToFrame(null);
    await s.execute("document.querySelector('nav button')?.click(); return true;");
    await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${id}"]') !== null`), `the ${id} card`);
    await s.click(await s.find(`[data-anim-id="${id}"]`));
    await s.switchToFrame(await waitFor(() => s.find('iframe'), 'the viewer frame'));
    await waitFor(() => s.execute("return document.getElementById('bPlay') !== null"), `${id} to start`);
    await s.execute(COUNT_FRAMES);
    await s.click(await s.find('#bPlay'));
    // The fly lines take up to about 3 s to draw in; the comets and ripples run on.
    await sleep(3.5);
    const size = await s.execute("const r = document.getElementById('stage').getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)];");
    console.log(`${id}: playback in the stage (${size.join(' × ')}): ${await rate(s, app.pid)}`);
    if (values.shots) writeFileSync(join(values.shots, `${id}-host.png`), await s.screenshot());
    await s.click(await s.find('#bFs'));
    await waitFor(() => s.execute('return document.fullscreenElement !== null && screen.width - innerWidth < 2'), `${id} in full screen`);
    await sleep(1.5);
    console.log(`${id}: playback in full screen: ${await rate(s, app.pid)}`);
    if (values.shots) writeFileSync(join(values.shots, `${id}-host-fullscreen.png`), await s.screenshot());
    await s.execute('document.exitFullscreen(); return true;');
    await waitFor(() => s.execute('return document.fullscreenElement === null'), `${id} out of full screen`);
  }
});
