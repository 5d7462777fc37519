// Gzip sizes of the catalogue's script and stylesheet, against their budgets.
//
// Usage: npx vite build --config web/vite.config.ts && node tools/bench/catalog-size.mjs [--dist web/dist]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { REPO } from '../../tests/support/serve.mjs';

const { values } = parseArgs({ options: { dist: { type: 'string', default: 'web/dist' } } });
const dist = resolve(REPO, values.dist);
const html = readFileSync(join(dist, 'index.html'), 'utf8');

// The one module script and the one stylesheet the document names.
const assets = [
  { kind: 'script', pattern: /<script type="module"[^>]*src="([^"]+)"/, budget: 120 * 1024 },
  { kind: 'stylesheet', pattern: /<link rel="stylesheet"[^>]*href="([^"]+)"/, budget: 20 * 1024 },
];

let over = false;
const rows = assets.map(({ kind, pattern, budget }) => {
  const url = pattern.exec(html)?.[1];
  if (!url) throw new Error(`index.html names no ${kind}`);
  const bytes = readFileSync(join(dist, url.replace(/^\.?\//, '')));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  over ||= gzip > budget;
  return {
    file: url,
    'raw (KiB)': (bytes.length / 1024).toFixed(1),
    'gzip -9 (KiB)': (gzip / 1024).toFixed(1),
    'budget (KiB)': budget / 1024,
    within: gzip <= budget ? 'yes' : 'NO',
  };
});
console.table(rows);
process.exitCode = over ? 1 : 0;
