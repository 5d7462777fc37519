// Geometry helpers of the extraction step and the committed China outlines.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { decodeRing, simplifyShared } from './extract/geo.mjs';

const CHINA = JSON.parse(readFileSync(new URL('./data/china-geo.json', import.meta.url), 'utf8'));
const PATH = /^(M-?\d+(\.\d)?,-?\d+(\.\d)?( -?\d+(\.\d)?,-?\d+(\.\d)?)*Z)+$/;
const rings = (d) => d.split('Z').filter(Boolean).map((r) => r.slice(1).split(' ').map((p) => p.split(',').map(Number)));

describe('decodeRing', () => {
  test('reads zigzag deltas two characters at a time from the ring offset', () => {
    // deltas (+1, −1) and (−2, +3) zigzag to 2, 1, 3, 6 → "BACF"
    expect(decodeRing('BACF', [100, 200], 1)).toEqual([[101, 199], [99, 202]]);
    expect(decodeRing('BACF', [1024, 2048])).toEqual([[1 + 1 / 1024, 2 - 1 / 1024], [1 - 1 / 1024, 2 + 2 / 1024]]);
  });
});

describe('simplifyShared', () => {
  // Two squares side by side; the border they share wiggles slightly.
  const wiggle = [[10, 0], [10.05, 2], [9.96, 4], [10.04, 6], [9.97, 8], [10, 10]];
  const left = [[0, 0], ...wiggle, [0, 10]];
  const right = [...wiggle.slice().reverse(), [20, 10], [20, 0]];

  test('keeps a shared border identical on both sides and removes its wiggle', () => {
    const [a, b] = simplifyShared([left, right], 0.2);
    const onBorder = (ring) => ring.filter(([x]) => x > 9 && x < 11).map((p) => p.join());
    expect(onBorder(a).sort()).toEqual(onBorder(b).sort());
    expect(onBorder(a)).toEqual(['10,0', '10,10']);
    expect(a).toHaveLength(4);
    expect(b).toHaveLength(4);
  });

  test('keeps detail above the tolerance', () => {
    const [a] = simplifyShared([left, right], 0.01);
    expect(a).toHaveLength(left.length);
  });
});

describe('China outlines', () => {
  test('34 regions with absolute M/pair/Z paths of about 8,500 pairs and 100 KB', () => {
    expect(CHINA.vb).toEqual([0, 0, 1016, 800]);
    expect(CHINA.prov).toHaveLength(34);
    let pairs = 0;
    let chars = 0;
    for (const [name, d, lx, ly] of CHINA.prov) {
      expect(d, name).toMatch(PATH);
      const rs = rings(d);
      expect(rs.length, name).toBeGreaterThanOrEqual(1);
      expect(rs.length, name).toBeLessThanOrEqual(15);
      pairs += rs.reduce((s, r) => s + r.length, 0);
      chars += d.length;
      expect(lx > 8 && lx < 1008 && ly > 8 && ly < 752.5, name).toBe(true);
    }
    expect(pairs).toBeGreaterThan(8000);
    expect(pairs).toBeLessThan(9000);
    expect(chars).toBeGreaterThan(90000);
    expect(chars).toBeLessThan(110000);
  });

  test('the mainland spans x 8.0 … 1008.0 from y 8.0, all geometry inside the main area', () => {
    const pts = CHINA.prov.flatMap(([, d]) => rings(d).flat());
    const xs = pts.map((p) => p[0]);
    const ys = pts.map((p) => p[1]);
    expect(Math.min(...xs)).toBeCloseTo(8, 0);
    expect(Math.max(...xs)).toBeCloseTo(1008, 0);
    expect(Math.min(...ys)).toBeCloseTo(8, 0);
    expect(Math.max(...ys)).toBeLessThanOrEqual(752.5);
  });

  test('the South China Sea inset holds its dashes and islands inside the box', () => {
    const { box, d, lp } = CHINA.inset;
    expect(box).toEqual([900, 642, 104, 152]);
    expect(lp).toEqual([952, 655]);
    expect(d).toMatch(PATH);
    const rs = rings(d);
    expect(rs).toHaveLength(22);
    for (const [x, y] of rs.flat()) {
      expect(x >= box[0] && x <= box[0] + box[2] && y >= lp[1] && y <= box[1] + box[3]).toBe(true);
    }
  });
});
