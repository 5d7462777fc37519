// Bundles the chart library from the pinned package's own sources: its core (the scatter trace,
// layout shapes, annotations, the mode bar and image export — all that the figure modules use),
// without the other trace types and calendars of the package's ready-made cartesian bundle. That
// bundle is 1.5 MB, and every chart paid for parsing and running all of it before its first
// plot; this one is about 1.1 MB.
//
// The bundle is made once per package version and bundling recipe, kept under node_modules/.cache/.
//   node tools/modules/chart-bundle.mjs OUT   (writes the bundle to OUT)
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = fileURLToPath(import.meta.url);
const REPO = join(dirname(HERE), '../..');
const require = createRequire(join(REPO, 'package.json'));
const pkgDir = () => dirname(require.resolve('plotly.js/package.json'));

/** Path of the core bundle, made first if this package version and recipe have none yet. */
export function chartBundle() {
  const { version } = JSON.parse(readFileSync(join(pkgDir(), 'package.json'), 'utf8'));
  const recipe = createHash('sha256').update(readFileSync(HERE)).digest('hex').slice(0, 12);
  const file = join(REPO, 'node_modules/.cache/lumifa', `plotly-core-${version}-${recipe}.min.js`);
  if (!existsSync(file)) execFileSync(process.execPath, [HERE, file], { stdio: 'inherit' });
  return file;
}

async function bundle(out) {
  const { build } = await import('rolldown');
  const dir = pkgDir();
  // The package's own licence banner, naming what this bundle holds.
  const banner = readFileSync(join(dir, 'dist/plotly-cartesian.min.js'), 'utf8')
    .match(/^\/\*\*[\s\S]*?\*\//)[0]
    .replace(/\(cartesian - minified\)/, '(core: scatter - minified)');
  const result = await build({
    input: join(dir, 'lib/core.js'),
    cwd: REPO,
    platform: 'browser',
    write: false,
    logLevel: 'warn',
    // The package's sources expect the browser's globals under these names.
    transform: { define: { global: 'window', 'define.amd': 'false' } },
    // Only a map trace would load style sheets (maplibre's); the core has none to add.
    plugins: [{ name: 'no-style-sheets', load: (id) => (id.endsWith('.css') ? { code: '', moduleType: 'js' } : null) }],
    output: { format: 'iife', name: 'Plotly', exports: 'auto', minify: true },
  });
  const code = `${banner}\n${result.output[0].code}`;
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(`${out}.tmp`, code);
  renameSync(`${out}.tmp`, out);
}

if (process.argv[1] === HERE) await bundle(process.argv[2]);
