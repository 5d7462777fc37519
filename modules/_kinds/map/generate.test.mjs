// Drift check: the committed map documents are exactly what the generator writes from the
// committed data, and they stay self-contained.
import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { buildDocuments, fill } from './generate.mjs';

const docs = buildDocuments();

test.each(Object.keys(docs))('%s matches a fresh run of the generator', (path) => {
  const committed = readFileSync(new URL(`../../${path}`, import.meta.url), 'utf8');
  expect(committed === docs[path], `${path} is stale: run node tools/maps/generate.mjs`).toBe(true);
});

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
