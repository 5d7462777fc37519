// Click → first drawn frame of every module in the real host (the lumifa executable under Xvfb +
// openbox, driven by WebKitWebDriver): the catalogue card is clicked, the viewer makes a new
// frame for the module, and the time runs until the first animation frame after the module's
// content is in place. Each open is cold in its frame, as the viewer loads it; the module list
// is walked `--opens` times, so the opens of one module are spread over the run.
//
// Usage: node tools/bench/open-time.mjs [--opens 10] [--modules id,id…] [--build build] [--build /other/build …]
// With several --build folders each one's executable is measured in turn on the same display and
// the medians are printed side by side (the first column is the first build).
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: { opens: { type: 'string', default: '10' }, modules: { type: 'string' }, build: { type: 'string', multiple: true }, 'json-out': { type: 'boolean' } },
});
const OPENS = Number(values.opens);

// What "drawn" means for each kind, checked inside the module's frame: a chart has its labels
// enabled (after its first plot), a map its regions, a 3D view its scene and a first
// frame, a diagram its picture.
const DRAWN = {
  figure: "document.getElementById('chart')?._lfLabels === true",
  map: "document.querySelectorAll('svg path.prov').length > 10",
  '3d': "typeof SCENE !== 'undefined' && SCENE !== null",
  diagram: "document.readyState !== 'loading' && document.querySelector('svg, canvas') !== null",
};

const CLICK = `
  const card = document.querySelector('[data-anim-id="' + arguments[0] + '"]');
  window.__clickedAt = performance.timeOrigin + performance.now();
  card.click();
  return window.__clickedAt;`;
// Inside the frame: polls for the drawn state, then resolves after the next painted frame.
const DRAWN_AT = `
  const done = arguments[arguments.length - 1];
  const check = () => (%DRAWN%) ? requestAnimationFrame(() => done(performance.timeOrigin + performance.now())) : setTimeout(check, 2);
  check();`;

async function measureBuild() {
  const { waitFor } = await import('../../tests/host/harness.mjs');
  const { withCatalogue } = await import('./host-app.mjs');
  const { median } = await import('./startup.mjs');
  const { readModules } = await import('../modules/modules.mjs');
  return withCatalogue(async (app) => {
    const s = app.session;
    const only = values.modules?.split(',');
    const modules = readModules().filter((m) => !only || only.includes(m.id)).map((m) => [m.id, m.record.kind]);
    const samples = new Map(modules.map(([id]) => [id, []]));
    for (let round = 0; round < OPENS; round++) {
      for (const [id, kind] of modules) {
        await s.switchToFrame(null);
        await s.execute("document.querySelector('nav button')?.click(); return true;");
        await waitFor(() => s.execute(`return document.querySelector('[data-anim-id="${id}"]') !== null && document.querySelector('iframe') === null`), 'the catalogue');
        const clickedAt = await s.execute(CLICK, id);
        const frame = await waitFor(() => s.find('iframe'), 'the viewer frame');
        await s.switchToFrame(frame);
        const drawnAt = await s.executeAsync(DRAWN_AT.replace('%DRAWN%', DRAWN[kind])).catch((err) => {
          throw new Error(`${id} (${kind}) was not drawn: ${err.message}`);
        });
        samples.get(id).push(drawnAt - clickedAt);
      }
    }
    return modules.map(([id, kind]) => ({ id, kind, median: median(samples.get(id)), max: Math.max(...samples.get(id)) }));
  });
}

if (values['json-out']) {
  process.stdout.write(JSON.stringify(await measureBuild()));
} else {
  const builds = values.build ?? ['build'];
  const results = builds.map((b) => {
    const out = execFileSync(process.execPath, [fileURLToPath(import.meta.url), '--json-out', '--opens', String(OPENS), ...(values.modules ? ['--modules', values.modules] : [])], {
      env: { ...process.env, LUMIFA_BUILD_DIR: resolve(b) },
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'inherit'],
      maxBuffer: 1 << 24,
    });
    return JSON.parse(out);
  });
  const rows = results[0].map((row, i) => ({
    module: `${row.kind}: ${row.id}`,
    ...Object.fromEntries(results.map((r, b) => [`${builds[b]} median (max) ms`, `${r[i].median.toFixed(0)} (${r[i].max.toFixed(0)})`])),
  }));
  console.table(rows);
  for (const [b, r] of results.entries()) {
    const worst = r.reduce((a, x) => (x.median > a.median ? x : a));
    console.log(`${builds[b]}: slowest median ${worst.median.toFixed(0)} ms (${worst.id}); ${r.filter((x) => x.median <= 300).length} of ${r.length} modules ≤ 300 ms`);
  }
  console.log(`click → first drawn frame, medians of ${OPENS} cold opens per module`);
}
