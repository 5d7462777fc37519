import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { loadPieces } from '../_kinds/3d/load-pieces.mjs';
import { encodeGlb } from '../_kinds/3d/model/glb.js';
import { buildMicroscope } from '../_kinds/3d/model/microscope.js';

const T = loadPieces(['loader.js', fileURLToPath(new URL('./turret.js', import.meta.url))], [
  'parseGlb', 'evalWorld', 'bodyRoot', 'collectScene', 'mPoint', 'mIdent', 'assembleTurret', 'tubeAxis', 'worldBB', 'nodeBB',
  'alignVertical', 'easeOutBack', 'turretMatrix', 'TURRET_R', 'TUBE_INSET',
]);

function assembled() {
  const { json } = T.parseGlb(encodeGlb(buildMicroscope()));
  const world = T.evalWorld(json);
  const before = world.slice();
  const axis = T.assembleTurret(json, world);
  return { json, world, before, axis };
}

const r3 = (x) => Math.round(x * 1000) / 1000;
const near = (v, digits = 5) => v.map((x) => expect.closeTo(x, digits));

describe('turret assembly on the embedded model', () => {
  const { json, world, before, axis } = assembled();
  const station = (k) => {
    const phi = -Math.PI / 2 + (k * Math.PI) / 2;
    return [axis.P[0] + T.TURRET_R * Math.cos(phi), axis.P[1] + T.TURRET_R * Math.sin(phi)];
  };

  it('yields the recorded constants for this model', () => {
    const scene = T.collectScene(json, world, T.bodyRoot(json));
    const drum = T.nodeBB(json, world, 32);
    const F = [0, 1, 2].map((i) => r3(0.72 * ((drum.min[i] + drum.max[i]) / 2) + 0.28 * scene.center[i]));
    expect({
      A: axis.A.map(r3),
      stageTop: r3(axis.stageTop),
      R: axis.R,
      P: axis.P.map(r3),
      drumBottom: r3(axis.drumBottom),
      tipY: r3(axis.tipY),
      stations: axis.stations,
      lengths: axis.lengths.map(r3),
      F,
      homeDist: r3(2.3 * scene.radius),
      axisLine: [r3(axis.stageTop), r3(drum.min[1] + 0.04)],
    }).toEqual({
      A: [2.5, 3],
      stageTop: -1.4,
      R: 0.62,
      P: [2.5, 3.62],
      drumBottom: 0.9,
      tipY: -0.07,
      stations: [36, 34, 33, 35],
      lengths: [1, 1.18, 1.32, 1.46],
      F: [1.794, 0.862, 3.458],
      homeDist: 21.39,
      axisLine: [-1.4, 0.94],
    });
  });

  it('had real work to do: as built, the tubes lean and float off the drum', () => {
    for (const n of axis.stations) {
      const t = T.tubeAxis(json, before, n);
      expect(Math.abs(t.dir[1] + 1)).toBeGreaterThan(1e-3);
      expect(t.attach[1]).toBeLessThan(axis.drumBottom);
    }
  });

  it('stands every tube vertical, parfocal and on its station', () => {
    axis.stations.forEach((n, k) => {
      const t = T.tubeAxis(json, world, n);
      expect(t.dir).toEqual(near([0, -1, 0]));
      expect(t.tip[1]).toBeCloseTo(axis.tipY, 4);
      expect(t.length).toBeCloseTo(axis.lengths[k], 5);
      const [x, z] = station(k);
      expect(t.attach[0]).toBeCloseTo(x, 4);
      expect(t.attach[2]).toBeCloseTo(z, 4);
    });
    expect(station(0)).toEqual(near(axis.A));
    expect(T.tubeAxis(json, world, 36).attach[1]).toBeCloseTo(axis.drumBottom + T.TUBE_INSET, 4);
  });

  it('centres drum and cap on the pivot', () => {
    for (const n of [32, 24]) {
      const b = T.worldBB(json, world, n);
      expect((b.min[0] + b.max[0]) / 2).toBeCloseTo(axis.P[0], 4);
      expect((b.min[2] + b.max[2]) / 2).toBeCloseTo(axis.P[1], 4);
    }
  });

  it('brings station k onto the optical axis after k detents, and back home after four', () => {
    const out = new Float32Array(16);
    for (let k = 0; k <= 4; k++) {
      const p = T.tubeAxis(json, world, axis.stations[k % 4]).tip;
      const q = T.mPoint(T.turretMatrix((k * Math.PI) / 2, axis.P, out), p);
      expect(q[0]).toBeCloseTo(axis.A[0], 4);
      expect(q[2]).toBeCloseTo(axis.A[1], 4);
      expect(q[1]).toBeCloseTo(p[1], 5);
    }
  });
});

describe('turret helpers', () => {
  it.each([
    ['tilted towards +x', [Math.sin(0.5), -Math.cos(0.5), 0]],
    ['tilted towards −z', [0, -Math.cos(0.3), -Math.sin(0.3)]],
    ['oblique', [0.3, -0.8, 0.52]],
    ['pointing up and out', [0.2, 0.9, -0.4]],
  ])('alignVertical turns a direction %s onto the vertical', (_, d) => {
    const l = Math.hypot(...d);
    const dir = d.map((v) => v / l);
    const m = T.alignVertical(dir);
    const v = T.mPoint(m, dir);
    expect(v).toEqual(near([0, dir[1] >= 0 ? 1 : -1, 0], 6));
  });

  it('leaves a vertical direction alone', () => {
    expect([...T.alignVertical([0, -1, 0])]).toEqual([...T.mIdent()]);
  });

  it('eases out with a spring-back of about 1.066 at t ≈ 0.617', () => {
    expect(T.easeOutBack(0)).toBeCloseTo(0, 12);
    expect(T.easeOutBack(1)).toBe(1);
    let peak = 0;
    let at = 0;
    for (let i = 0; i <= 10000; i++) {
      const v = T.easeOutBack(i / 10000);
      if (v > peak) [peak, at] = [v, i / 10000];
    }
    expect(peak).toBeCloseTo(1.066, 3);
    expect(at).toBeCloseTo(0.617, 2);
  });
});
