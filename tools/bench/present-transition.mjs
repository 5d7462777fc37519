// Presenting a lesson in the real host (the lumifa executable under Xvfb + openbox, driven by
// WebKitWebDriver): the time from a real key press (xdotool) to the next module drawn on screen,
// for charts, maps and 3D modules, two ways:
//   loaded ahead  PageDown to the next module, which the presenter has loaded in its hidden frame;
//   cold          a number and Enter to a module no frame holds, so it loads as in the viewer
//                 (what every transition cost before the next module was loaded ahead).
// Also the RSS of the app's processes while presenting (two frames) against the viewer (one), and
// the CPU they use while a module is shown with the next one loaded ahead (for two seconds
// before each "loaded ahead" press): the module loaded ahead is held still until it is shown.
//
// Times run from the key-down event reaching the page or module (its first listener) to a painted
// frame: for "loaded ahead" the presenter's "present:shown" mark, taken after the frame that
// shows the swap; for "cold" an animation frame of the module's document once it has drawn.
//
// Usage: node tools/bench/present-transition.mjs [--runs 5]
import { parseArgs } from 'node:util';
import { waitFor, xdotool } from '../../tests/host/harness.mjs';
import { withCatalogue } from './host-app.mjs';
import { descendants, median, processInfo } from './startup.mjs';
import { cpuMs } from './cpu.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
const runs = Number(values.runs);

// The modules of each kind, taken in turn; what "drawn" means is checked inside the frame.
const KINDS = {
  chart: { ids: ['fig-engine-temperature-evolution', 'fig-cutting-tool-speed', 'fig-strength-density-evolution'], drawn: "document.getElementById('chart')?._lfLabels === true" },
  map: { ids: ['materials-origin-map', 'mse-origin-map', 'xj-enterprise-map'], drawn: "document.querySelectorAll('#geo path').length > 20" },
  '3D': { ids: ['microscope-3d', 'microscope-turret'], drawn: "typeof SCENE !== 'undefined' && SCENE !== null" },
};
// Loaded ahead of each cold target, so that no frame holds the target when it is asked for.
const FILLER = 'materials-tetrahedron';
const order = Object.keys(KINDS);
// Step i shows a module of kind order[i % 3]; the first module only starts the lesson.
const steps = Array.from({ length: runs * order.length + 1 }, (_, i) => {
  const kind = order[i % order.length];
  const { ids } = KINDS[kind];
  return { kind, id: ids[Math.floor(i / order.length) % ids.length] };
});

/** Waits until the module in the frame that `css` finds is `id` and has drawn (checked inside the frame). */
async function drawnIn(s, css, id, kind, what) {
  await s.switchToFrame(await waitFor(() => s.find(css), what));
  try {
    await waitFor(() => s.execute(`return location.pathname.includes(arguments[0]) && (${KINDS[kind].drawn});`, id), what, 60_000);
  } finally {
    await s.switchToFrame(null);
  }
}

const rssMiB = (pid) => descendants(pid).map(processInfo).reduce((sum, p) => sum + p.rss, 0) / 1024;

// Notes, in window.__keyAt, when the first key-down of the given key reaches the catalogue: its
// own, or one a module frame reports (the frames have an origin of their own). Every
// time is on the page's clock (its performance.now()); the events' own time stamps are not used,
// as the engine takes them from the X server's clock.
const NOTE_KEY = `
  window.__keyAt = 0;
  const note = (e) => { if (e.key === arguments[0] && !window.__keyAt) window.__keyAt = performance.now(); };
  addEventListener('keydown', note, true);
  addEventListener('message', (e) => { if (e.data?.type === 'lf-frame-key') note(e.data); }, true);
  window.__shownBefore = performance.getEntriesByName('present:shown').length;
  // When the swap reaches the document: the shown frame's data-shown attribute changes.
  window.__swappedAt = 0;
  const watch = new MutationObserver(() => { window.__swappedAt = performance.now(); watch.disconnect(); });
  for (const f of document.querySelectorAll('iframe')) watch.observe(f, { attributeFilter: ['data-shown'] });
  return true;`;

// Inside the module's frame: once drawn, resolves after the next animation frame with the page's time.
const DRAWN_AT = (drawn) => `
  const done = arguments[arguments.length - 1];
  const check = () => (${drawn}) ? requestAnimationFrame(() => done(top.performance.now())) : setTimeout(check, 5);
  check();`;

async function present(s, name) {
  await s.execute(`[...document.querySelectorAll('nav button')].find((b) => b.textContent === '课堂').click(); return true;`);
  await waitFor(() => s.execute(`return document.querySelector('[data-lesson="${name}"] button') !== null`), 'the lessons page');
  await s.execute(`document.querySelector('[data-lesson="${name}"] button').click(); return true;`);
  await waitFor(() => s.execute(`return document.querySelector('[data-testid="presenter"]') !== null`), 'presenting');
}

async function leave(s, display) {
  await xdotool(display, 'key', 'Escape');
  await waitFor(() => s.execute(`return document.querySelector('[data-testid="presenter"]') === null`), 'presenting to end');
}

await withCatalogue(async (app, display) => {
  const s = app.session;
  const cold = steps.flatMap((x, i) => (i === 0 ? [x.id] : [FILLER, x.id]));
  const saved = await app.invoke('lessons_save', {
    lessons: [
      { name: '预载', modules: steps.map((x) => x.id) },
      { name: '冷启动', modules: cold },
    ],
  });
  if (!saved.ok) throw new Error(saved.error);

  // One module in the viewer, for the memory comparison.
  await s.execute(`document.querySelector('[data-anim-id="${steps[0].id}"]').click(); return true;`);
  await drawnIn(s, 'iframe', steps[0].id, steps[0].kind, 'the viewer');
  const viewerRss = rssMiB(app.pid);

  const samples = Object.fromEntries(order.map((k) => [k, { ahead: [], swap: [], cold: [], waiting: [] }]));
  let presentingRss = 0;

  await present(s, '预载');
  for (let i = 1; i < steps.length; i++) {
    const { kind, id } = steps[i];
    await drawnIn(s, 'iframe[data-shown="true"]', steps[i - 1].id, steps[i - 1].kind, `${steps[i - 1].id} shown`);
    await waitFor(() => s.execute(`return document.querySelector('iframe[data-shown="false"]')?.dataset.animId === arguments[0]`, id), `${id} loading ahead`);
    await drawnIn(s, 'iframe[data-shown="false"]', id, kind, `${id} drawn ahead`);
    if (i === 1) presentingRss = rssMiB(app.pid);
    const cpu0 = cpuMs(app.pid);
    await new Promise((r) => setTimeout(r, 2000));
    samples[kind].waiting.push((100 * (cpuMs(app.pid) - cpu0)) / 2000);
    await s.execute(NOTE_KEY, 'PageDown');
    await xdotool(display, 'key', 'Next');
    const shownAt = await waitFor(
      () =>
        s.execute(`const marks = performance.getEntriesByName('present:shown');
                   return marks.length > window.__shownBefore && marks.at(-1).detail.preloaded ? marks.at(-1).startTime : 0;`),
      `${id} shown`,
    );
    const { keyAt, swappedAt } = await s.execute('return { keyAt: window.__keyAt, swappedAt: window.__swappedAt }');
    samples[kind].ahead.push(shownAt - keyAt);
    samples[kind].swap.push(swappedAt - keyAt);
  }
  await leave(s, display);

  await present(s, '冷启动');
  for (let i = 1; i < steps.length; i++) {
    const { kind, id } = steps[i];
    const at = 2 * i; // the target's place in the cold lesson, from 0
    await drawnIn(s, 'iframe[data-shown="true"]', cold[at - 2], steps[i - 1].kind, `${cold[at - 2]} shown`);
    await waitFor(() => s.execute(`return document.querySelector('iframe[data-shown="false"]')?.dataset.animId === '${FILLER}'`), 'the filler loading ahead');
    await s.execute(NOTE_KEY, 'Enter');
    await xdotool(display, 'key', ...String(at + 1).split(''), 'Return');
    const frame = await s.find('iframe[data-shown="true"]');
    await s.switchToFrame(frame);
    try {
      await waitFor(() => s.execute('return location.pathname.includes(arguments[0])', id), `${id} loading`);
      const drawnAt = await s.executeAsync(DRAWN_AT(KINDS[kind].drawn));
      await s.switchToFrame(null);
      samples[kind].cold.push(drawnAt - (await s.execute('return window.__keyAt')));
    } finally {
      await s.switchToFrame(null);
    }
  }
  await leave(s, display);

  const row = (xs) => `${median(xs).toFixed(0)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
  console.log(`key press → next module drawn on screen, ms: median (min–max) of ${runs} presses per kind`);
  console.table(Object.fromEntries(order.map((k) => [k, { cold: row(samples[k].cold), 'loaded ahead': row(samples[k].ahead), 'of which key → swap in the page': row(samples[k].swap), 'CPU % before the press (module shown + this one ahead)': row(samples[k].waiting) }])));
  console.log(`RSS of the app's processes: viewer with one module ${viewerRss.toFixed(1)} MiB, presenting with the next module loaded ahead ${presentingRss.toFixed(1)} MiB`);
});
