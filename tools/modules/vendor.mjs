// The chart library (bundled from the pinned npm package, chart-bundle.mjs), its Simplified
// Chinese texts and its licence, put into the content tree's animations/_vendor/, so no file of
// it is ever hand-downloaded.
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { chartBundle } from './chart-bundle.mjs';
import { REPO } from './modules.mjs';

const require = createRequire(join(REPO, 'package.json'));

/** [source file, name under animations/_vendor/] of every vendored file. */
export function vendorFiles() {
  const pkgDir = dirname(require.resolve('plotly.js/package.json'));
  return [
    [chartBundle(), 'plotly-cartesian.min.js'],
    [join(pkgDir, 'dist/plotly-locale-zh-cn.js'), 'plotly-locale-zh-cn.js'],
    [join(pkgDir, 'LICENSE'), 'plotly-cartesian-LICENSE'],
    [join(REPO, 'modules/_vendor/README.md'), 'README.md'],
  ];
}
