import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readFigureSource, REPO_ROOT } from '../_kinds/figure/generate.mjs';
import { evaluateFigure } from '../_kinds/figure/evaluate.mjs';

const ID = 'fig-strength-density-evolution';
const fig = evaluateFigure({ id: ID, ...readFigureSource(path.join(REPO_ROOT, 'modules', ID)) });
const curve = fig.data[0];

describe('dense strength curve', () => {
  it('has 400 samples from (1600, 0.2) to (2000, 10.0)', () => {
    expect(curve.x).toHaveLength(400);
    expect(curve.y).toHaveLength(400);
    expect([curve.x[0], curve.y[0]]).toEqual([1600, 0.2]);
    expect(curve.x.at(-1)).toBe(2000);
    expect(curve.y.at(-1)).toBeCloseTo(10, 12);
  });

  it('interpolates between the readings: sample 200 (year ≈ 1800.5) reads ≈ 1.003', () => {
    expect(curve.x[200]).toBeCloseTo(1600 + 400 * 200 / 399, 9);
    expect(curve.y[200]).toBeCloseTo(1.003, 3);
  });

  it.each([
    // [sample, year, value]: samples just around readings and inside steep segments
    [99, 1699.248, 0.597],
    [150, 1750.376, 0.8015],
    [299, 1899.749, 2.2942],
    [374, 1974.937, 6.9937]
  ])('sample %i (year ≈ %f) reads ≈ %f', (i, year, value) => {
    expect(curve.x[i]).toBeCloseTo(year, 2);
    expect(curve.y[i]).toBeCloseTo(value, 3);
  });

  it('stays within 1600–2000 with evenly spaced years', () => {
    const steps = curve.x.slice(1).map((x, i) => x - curve.x[i]);
    expect(Math.min(...curve.x)).toBe(1600);
    expect(Math.max(...curve.x)).toBe(2000);
    for (const s of steps) expect(s).toBeCloseTo(400 / 399, 9);
  });
});
