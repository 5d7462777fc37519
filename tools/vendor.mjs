// Builds the chart library and copies its licence from the pinned npm package into the module
// content tree (web/public/animations/_vendor/), so no file of it is ever hand-downloaded.
//
// The library is bundled from the package's own sources: its core (the scatter trace, layout
// shapes, annotations, the mode bar and image export — all that the nine charts use), without
// the other trace types and calendars of the package's ready-made cartesian bundle. That bundle
// is 1.5 MB, and every chart paid for parsing and running all of it before its first plot; this
// one is about 1.1 MB. It keeps the file name the charts load.
// Files already identical are left alone, so an unchanged tree triggers no rebuild.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { build } from 'rolldown';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(repo, 'package.json'));
const pkgDir = dirname(require.resolve('plotly.js/package.json'));
const { version } = JSON.parse(readFileSync(join(pkgDir, 'package.json'), 'utf8'));
const outDir = join(repo, 'web/public/animations/_vendor');

const BANNER = `/**
* plotly.js (core: scatter - minified) v${version}
* Copyright 2012-2026, Plotly, Inc.
* All rights reserved.
* Licensed under the MIT license
*/`;

async function bundleCore() {
  const result = await build({
    input: join(pkgDir, 'lib/core.js'),
    cwd: repo,
    platform: 'browser',
    write: false,
    logLevel: 'warn',
    // The package's sources expect the browser's globals under these names.
    transform: { define: { global: 'window', 'define.amd': 'false' } },
    // Only a map trace would load style sheets (maplibre's); the core has none to add.
    plugins: [{ name: 'no-style-sheets', load: (id) => (id.endsWith('.css') ? { code: '', moduleType: 'js' } : null) }],
    output: { format: 'iife', name: 'Plotly', exports: 'auto', minify: true },
  });
  return Buffer.from(`${BANNER}\n${result.output[0].code}`);
}

const files = [
  ['plotly-cartesian.min.js', await bundleCore()],
  ['plotly-cartesian-LICENSE', readFileSync(join(pkgDir, 'LICENSE'))],
];

mkdirSync(outDir, { recursive: true });
for (const [name, bytes] of files) {
  const target = join(outDir, name);
  if (!existsSync(target) || !readFileSync(target).equals(bytes)) writeFileSync(target, bytes);
}
