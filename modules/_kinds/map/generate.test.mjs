// The map documents stay self-contained; map.json names a layout the generator has, and the
// folder holds the records that layout draws.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { readModules } from '../../../tools/modules/modules.mjs';
import { extractDataBlock, fill, renderMap } from './generate.mjs';

const maps = readModules().filter((m) => m.record.kind === 'map');
const docs = Object.fromEntries(await Promise.all(maps.map(async (m) => [m.id, await renderMap(m.dir)])));

test.each(Object.keys(docs))('%s is self-contained: one nonce style element, inline script only', (path) => {
  const html = docs[path];
  expect(html.match(/<style\b[^>]*>/g)).toEqual(['<style nonce="lumifa-style-nonce">']);
  // The SVG namespace is a name, not a fetch; no other URL may appear.
  expect(html.replaceAll('http://www.w3.org/2000/svg', '')).not.toMatch(/<script[^>]+src=|<link\b|https?:\/\//);
  expect(html.match(/<script>/g)).toHaveLength(1);
});

test('both origin maps share geometry, destination and every line of code outside the data block', () => {
  const values = (id) => new Function(extractDataBlock(docs[id]) + '\nreturn { GEO, DEST };')();
  const a = values('materials-origin-map');
  const b = values('mse-origin-map');
  expect(a.GEO).toEqual(b.GEO);
  expect(a.DEST).toEqual({ name: '和田县', prov: '新疆维吾尔自治区', city: '和田地区', x: 110.6, y: 333.9 });
  expect(b.DEST).toEqual(a.DEST);
  const code = (id) => docs[id].split('//DATA>>\n')[1];
  expect(code('materials-origin-map')).toBe(code('mse-origin-map'));
});

test('fill refuses a template placeholder without a value', () => {
  expect(fill('a {{x}} b', { x: '$&' })).toBe('a $& b');
  expect(() => fill('{{missing}}', {})).toThrow(/missing/);
});

test.each([
  ['an unknown layout', { layout: 'globe' }, /map\.json: "layout" must be one of origin, enterprise/],
  ['an origin layout without origins.mjs', { layout: 'origin' }, /map\.json: its layout draws the records of origins\.mjs, which the folder lacks/],
  ['an enterprise layout without enterprises.mjs', { layout: 'enterprise' }, /map\.json: its layout draws the records of enterprises\.mjs, which the folder lacks/],
])('a folder with %s is refused with its map.json named', async (_, params, message) => {
  const dir = mkdtempSync(join(tmpdir(), 'lumifa-map-'));
  writeFileSync(join(dir, 'map.json'), JSON.stringify(params));
  await expect(renderMap(dir)).rejects.toThrow(message);
});
