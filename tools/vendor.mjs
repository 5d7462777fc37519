// Copies the chart library, its Simplified Chinese locale and its licence from the pinned npm package into the module
// content tree (web/public/animations/_vendor/), so no file of it is ever hand-downloaded.
// Files already identical are left alone, so an unchanged tree triggers no rebuild.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(repo, 'package.json'));
const pkgDir = dirname(require.resolve('plotly.js/package.json'));
const outDir = join(repo, 'web/public/animations/_vendor');

const copies = [
  ['dist/plotly-cartesian.min.js', 'plotly-cartesian.min.js'],
  ['LICENSE', 'plotly-cartesian-LICENSE'],
  ['dist/plotly-locale-zh-cn.js', 'plotly-locale-zh-cn.js'],
];

mkdirSync(outDir, { recursive: true });
for (const [from, to] of copies) {
  const bytes = readFileSync(join(pkgDir, from));
  const target = join(outDir, to);
  if (!existsSync(target) || !readFileSync(target).equals(bytes)) writeFileSync(target, bytes);
}
