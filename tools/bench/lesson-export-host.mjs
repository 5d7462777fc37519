// Time to export a 10-module lesson from the 课堂 page in the real host (the lumifa executable
// under Xvfb + openbox, driven by WebKitWebDriver): 导出为幻灯片 (.pptx) and 导出讲义 (PDF).
//
// Each run clicks the button, waits for the save dialog (it opens once every module has been
// drawn in its hidden frame and the deck made, or the handout laid out), types a path in the home
// and waits for the file. "total" is click → file written, without the time the dialog was up
// (from it being seen to the path typed); "to dialog" is click → dialog seen.
//
// Usage: node tools/bench/lesson-export-host.mjs [--runs 3] [--exports slides,handout]
// LUMIFA_APP=<path to a lumifa executable> measures another build.
import { existsSync, mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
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

async function exportOnce(app, home, which) {
  const { button, ending } = EXPORTS[which];
  const target = join(home, `exported${ending}`);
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
  await saveAs(app, target);
  const answered = Date.now();
  // The host writes the file whole under a temporary name and renames it: once it is there, it is written.
  await waitFor(async () => existsSync(target), 'the file to be written', 120_000, 10);
  const written = Date.now();
  const bytes = statSync(target).size;
  rmSync(target);
  await until(app, `document.querySelector('[data-sonner-toast][data-type="loading"]') === null`, 'the export to end', 60_000);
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
