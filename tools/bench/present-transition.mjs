// Presenting a lesson in the real host (the lumifa executable under Xvfb + openbox, driven by
// WebKitWebDriver): the time from a real "next" key press (xdotool, PageDown) to the next module
// shown and painted, for charts, maps and 3D modules, when the next module was loaded ahead in the
// hidden frame; and the RSS of the app's processes while presenting (two frames) against the
// viewer showing one module.
//
// The press is timed twice: from the key-down event the module's document received (its event
// time stamp) and from just before xdotool was started. "Shown" is the presenter's
// "present:shown" mark, taken once the frame after the swap has been painted.
//
// Usage: node tools/bench/present-transition.mjs [--runs 5]
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor, xdotool } from '../../tests/host/harness.mjs';
import { descendants, median, processInfo } from './startup.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
const runs = Number(values.runs);

// The modules of each kind, taken in turn; what "drawn" means is checked inside the frame.
const KINDS = {
  chart: { ids: ['fig-engine-temperature-evolution', 'fig-cutting-tool-speed', 'fig-strength-density-evolution'], drawn: "document.querySelectorAll('#chart .scatterlayer .trace').length > 0" },
  map: { ids: ['materials-origin-map', 'mse-origin-map', 'xj-enterprise-map'], drawn: "document.querySelectorAll('#geo path').length > 20" },
  '3D': { ids: ['microscope-3d', 'microscope-turret'], drawn: "typeof SCENE !== 'undefined' && SCENE !== null" },
};
const order = Object.keys(KINDS);
// Step i shows a module of kind order[i % 3]; the first module only starts the lesson.
const steps = Array.from({ length: runs * order.length + 1 }, (_, i) => {
  const kind = order[i % order.length];
  const { ids } = KINDS[kind];
  return { kind, id: ids[Math.floor(i / order.length) % ids.length] };
});

/** Waits until the module in the frame that `css` finds has drawn (checked inside the frame). */
async function drawnIn(s, css, kind, what) {
  await s.switchToFrame(await waitFor(() => s.find(css), what));
  try {
    await waitFor(() => s.execute(`return ${KINDS[kind].drawn};`), what, 60_000);
  } finally {
    await s.switchToFrame(null);
  }
}

const rssMiB = (pid) => descendants(pid).map(processInfo).reduce((sum, p) => sum + p.rss, 0) / 1024;

const display = await startDisplay();
const home = makeHome();
let app;
try {
  app = await launchApp(display, home);
  const s = app.session;
  await waitFor(() => s.execute(`return document.querySelectorAll('[data-anim-id]').length === 16`), 'the catalogue');
  const saved = await app.invoke('lessons_save', { lessons: [{ name: '计时', modules: steps.map((x) => x.id) }] });
  if (!saved.ok) throw new Error(saved.error);

  // One module in the viewer, for the memory comparison.
  await s.execute(`document.querySelector('[data-anim-id="${steps[0].id}"]').click(); return true;`);
  await drawnIn(s, 'iframe', steps[0].kind, 'the viewer');
  const viewerRss = rssMiB(app.pid);

  await s.execute(`[...document.querySelectorAll('nav button')].find((b) => b.textContent === '课堂').click(); return true;`);
  await waitFor(() => s.execute(`return document.querySelector('[data-lesson] button') !== null`), 'the lessons page');
  await s.execute(`document.querySelector('[data-lesson] button').click(); return true;`);
  await waitFor(() => s.execute(`return document.querySelector('[data-testid="presenter"]') !== null`), 'presenting');

  const samples = Object.fromEntries(order.map((k) => [k, { event: [], sent: [] }]));
  let presentingRss = 0;
  for (let i = 1; i < steps.length; i++) {
    const { kind, id } = steps[i];
    // Wait until the next module has drawn in the hidden frame, and the shown one too.
    await waitFor(() => s.execute(`return document.querySelector('iframe[data-shown="false"]')?.dataset.animId === arguments[0]`, id), `${id} loading ahead`);
    await drawnIn(s, 'iframe[data-shown="false"]', kind, `${id} drawn ahead`);
    if (i === 1) presentingRss = rssMiB(app.pid);
    // The key's event time, from whichever document receives it.
    await s.execute(`
      window.__keyAt = 0;
      const note = (w) => (e) => { if (!window.__keyAt) window.__keyAt = w.performance.timeOrigin + e.timeStamp; };
      for (const w of [window, ...[...document.querySelectorAll('iframe')].map((f) => f.contentWindow)]) w.addEventListener('keydown', note(w), true);
      window.__shownBefore = performance.getEntriesByName('present:shown').length;
      return true;`);
    const sentAt = Date.now();
    await xdotool(display, 'key', 'Next');
    const shownAt = await waitFor(
      () =>
        s.execute(`const marks = performance.getEntriesByName('present:shown');
                   return marks.length > window.__shownBefore && marks.at(-1).detail.preloaded ? performance.timeOrigin + marks.at(-1).startTime : 0;`),
      `${id} shown`,
    );
    const keyAt = await s.execute('return window.__keyAt');
    samples[kind].event.push(shownAt - keyAt);
    samples[kind].sent.push(shownAt - sentAt);
  }

  console.log(`key press → next module shown and painted (ms, median of ${runs} presses per kind, the module loaded ahead):`);
  console.table(
    Object.fromEntries(
      order.map((k) => [k, { 'from the key event': +median(samples[k].event).toFixed(1), 'from xdotool start': +median(samples[k].sent).toFixed(1), max: +Math.max(...samples[k].event).toFixed(1) }]),
    ),
  );
  console.log(`RSS of the app's processes: viewer with one module ${viewerRss.toFixed(1)} MiB, presenting with the next module loaded ahead ${presentingRss.toFixed(1)} MiB`);
} finally {
  await app?.close();
  await removeHome(home);
  await display.stop();
}
