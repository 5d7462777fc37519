// The map documents stay self-contained; map.json names a layout the generator has.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { readModules } from '../../../tools/modules/modules.mjs';
import { fill, renderMap } from './generate.mjs';

const docs = Object.fromEntries(readModules().filter((m) => m.record.kind === 'map').map((m) => [m.id, renderMap(m.dir)]));

test.each(Object.keys(docs))('%s is self-contained: one nonce style element, inline script only', (path) => {
  const html = docs[path];
  expect(html.match(/<style\b[^>]*>/g)).toEqual(['<style nonce="lumifa-style-nonce">']);
  // The SVG namespace is a name, not a fetch; no other URL may appear.
  expect(html.replaceAll('http://www.w3.org/2000/svg', '')).not.toMatch(/<script[^>]+src=|<link\b|https?:\/\//);
  expect(html.match(/<script>/g)).toHaveLength(1);
});

test('fill refuses a template placeholder without a value', () => {
  expect(fill('a {{x}} b', { x: '$&' })).toBe('a $& b');
  expect(() => fill('{{missing}}', {})).toThrow(/missing/);
});

test('a map.json with an unknown layout or origin set is refused with its file named', () => {
  const dir = mkdtempSync(join(tmpdir(), 'lumifa-map-'));
  writeFileSync(join(dir, 'map.json'), JSON.stringify({ layout: 'globe' }));
  expect(() => renderMap(dir)).toThrow(/map\.json: "layout" must be one of origin, enterprise/);
  writeFileSync(join(dir, 'map.json'), JSON.stringify({ layout: 'origin', set: 'none' }));
  expect(() => renderMap(dir)).toThrow(/unknown origin set "none"/);
});
