// Runs a figure's chart code outside the browser, with the real theme tokens and the shared
// constants, and returns what its buildFigure() produces ({ data, layout, config?, afterPlot? }),
// so that chart data can be unit-tested without drawing.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { REPO_ROOT } from './generate.mjs';

const THEME_SCRIPT = path.join(REPO_ROOT, 'modules/_runtime/lf-theme.js');
const CONSTANTS = path.join(REPO_ROOT, 'modules/_kinds/figure/skeleton/constants.js');

// Just enough of a document for lf-theme.js to append its style element.
function stubDocument() {
  return {
    head: { appendChild() {} },
    createElement: () => ({}),
    documentElement: { classList: { add() {} } }
  };
}

/** Evaluates source { chart } of figure `id`; `exportMode` sets the `export` query parameter. */
export function evaluateFigure({ id = 'figure', chart, meta = {} }, { exportMode = false } = {}) {
  const context = vm.createContext({
    URLSearchParams,
    location: { search: exportMode ? '?export=1' : '' },
    document: stubDocument()
  });
  context.window = context;
  vm.runInContext(readFileSync(THEME_SCRIPT, 'utf8'), context, { filename: THEME_SCRIPT });
  const header = `const FIGURE_ID = ${JSON.stringify(id)};\nconst FIT_STAGE = ${JSON.stringify(meta.fitStage ?? null)};\n`;
  const code = `'use strict';\n${header}${readFileSync(CONSTANTS, 'utf8')}${chart}\n;buildFigure();\n`;
  return vm.runInContext(code, context, { filename: `${id}/chart.js` });
}

/** Returns the LF_THEME record as lf-theme.js publishes it. */
export function loadTheme() {
  const context = vm.createContext({ document: stubDocument() });
  context.window = context;
  vm.runInContext(readFileSync(THEME_SCRIPT, 'utf8'), context);
  return context.LF_THEME;
}
