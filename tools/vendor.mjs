// Copies the chart library and its licence from the pinned npm package into the module
// content tree (web/public/animations/_vendor/), so no file of it is ever hand-downloaded.
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(repo, 'package.json'));
const pkgDir = dirname(require.resolve('plotly.js/package.json'));
const outDir = join(repo, 'web/public/animations/_vendor');

mkdirSync(outDir, { recursive: true });
copyFileSync(join(pkgDir, 'dist/plotly-cartesian.min.js'), join(outDir, 'plotly-cartesian.min.js'));
copyFileSync(join(pkgDir, 'LICENSE'), join(outDir, 'plotly-cartesian-LICENSE'));
