// Time to export a 10-module lesson from the 课堂 page in the real host (the lumifa executable
// under Xvfb + openbox, driven by WebKitWebDriver): 导出为幻灯片 (.pptx) and 导出讲义 (PDF).
//
// Each run clicks the button, waits for the save dialog (it opens once every module has been
// drawn in its hidden frame and the deck made, or the handout laid out), types a path in the home
// and waits for the page to report the file written. "total" is click → reported, without the time the dialog was up (from it
// being seen to Return); "to dialog" is click → dialog seen.
//
// Usage: node tools/bench/lesson-export-host.mjs [--runs 3] [--exports slides,handout]
// LUMIFA_APP=<path to a lumifa executable> measures another build.
import { mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { waitFor, xdotool } from '../../tests/host/harness.mjs';
import { saveAs, until, visibleWindows } from '../../tests/host/ui.mjs';
import { withCatalogue } from './host-app.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '3' }, exports: { type: 'string', default: 'slides,handout' } } });
const RUNS = Number(values.runs);
const EXPORTS = { slides: { button: '导出为幻灯片', ending: '.pptx' }, handout: { button: '导出讲义', ending: '.pdf' } };

// Six charts, two maps, the tetrahedron and a 3D model: every way a module gives its picture.
const MODULES = [
  'fig-cutting-tool-speed', 'fig-blade-materials-history', 'fig-engine-temperature-evolution', 'fig-material-start-time',
  'fig-specific-strength-vs-mach', 'fig-strength-density-evolution', 'mse-origin-map', 'xj-enterprise-map',
  'materials-tetrahedron', 'microscope-3d',
];
const LESSON = `version = 1\n\n[[lesson]]\nname = "十个动画"\nmodules = [${MODULES.map((m) => `"${m}"`).join(', ')}]\n`;

const seed = (home) => {
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(join(home, '.lumifa_app/lessons.toml'), LESSON);
};

// Every exported file in the home.
const exported = (home, ending) => readdirSync(home, { recursive: true }).map(String).filter((f) => f.endsWith(ending));

async function exportOnce(app, home, which) {
  const { button, ending } = EXPORTS[which];
  const clicked = await app.session.execute(
    `const at = Date.now();
     [...document.querySelectorAll('[data-lesson="十个动画"] button')].find((b) => b.textContent.trim() === arguments[0]).click();
     return at;`,
    button,
  );
  const main = await app.window();
  const dialog = await waitFor(async () => (await visibleWindows(app)).find((w) => w !== main), 'the save dialog', 120_000, 10);
  const shown = Date.now();
  await xdotool(app.display, 'windowactivate', '--sync', dialog);
  await saveAs(app, join(home, `exported${ending}`));
  const answered = Date.now();
  await waitFor(() => app.session.execute(`return document.body.textContent.includes('已导出到')`), 'the file to be reported written', 120_000, 10).catch(async (e) => {
    console.log(await app.session.execute(`return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).join(' | ')`), readdirSync(home, { recursive: true }));
    throw e;
  });
  const written = Date.now();
  const files = exported(home, ending);
  if (files.length !== 1) throw new Error(`expected one exported file, found ${files.join(', ') || 'none'}`);
  const bytes = statSync(join(home, files[0])).size;
  rmSync(join(home, files[0]));
  // The success notice goes before the next run looks for its own.
  await app.session.execute(`document.querySelectorAll('[data-sonner-toast]').forEach((t) => t.remove()); return 1;`);
  return { total: shown - clicked + (written - answered), toDialog: shown - clicked, bytes };
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

await withCatalogue(
  async (app, display, home) => {
    await app.session.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '课堂').click(); return 1;`);
    await until(app, `document.querySelector('[data-lesson="十个动画"]') !== null`, 'the lesson');
    console.log(`${process.env.LUMIFA_APP || 'build/lumifa'}: a lesson of ${MODULES.length} modules, ${RUNS} runs per export`);
    for (const which of values.exports.split(',')) {
      const runs = [];
      for (let i = 0; i < RUNS; i++) runs.push(await exportOnce(app, home, which));
      const totals = runs.map((r) => r.total);
      console.log(
        `${which.padEnd(8)} total median ${median(totals)} ms (min ${Math.min(...totals)}, max ${Math.max(...totals)}), ` +
          `to dialog median ${median(runs.map((r) => r.toDialog))} ms, file ${(runs[0].bytes / 1e6).toFixed(1)} MB`,
      );
    }
  },
  {},
  seed,
);
