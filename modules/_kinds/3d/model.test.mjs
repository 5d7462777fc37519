import { describe, expect, it } from 'vitest';
import { loadPieces } from './load-pieces.mjs';
import { encodeGlb } from './model/glb.js';
import { buildMicroscope } from './model/microscope.js';

const L = loadPieces(['loader.js'], ['MATS', 'parseGlb', 'accessorReader', 'evalWorld', 'bodyRoot', 'collectScene']);

const glb = encodeGlb(buildMicroscope());
const gltf = L.parseGlb(glb);
const { json } = gltf;
const accRead = L.accessorReader(gltf);
const world = L.evalWorld(json);
const root = L.bodyRoot(json);
const scene = L.collectScene(json, world, root);
const prims = json.meshes.flatMap((m) => m.primitives);

function subtree(ni) {
  return [ni, ...(json.nodes[ni].children || []).flatMap(subtree)];
}

describe('the procedural microscope model', () => {
  it('has the recorded statistics', () => {
    const bodyPrims = scene.items.map((d) => d.prim);
    expect({
      glbBytes: glb.length,
      base64Chars: Buffer.from(glb).toString('base64').length,
      jsonChunkBytes: new DataView(glb.buffer).getUint32(12, true),
      nodes: json.nodes.length,
      meshes: json.meshes.length,
      primitives: prims.length,
      accessors: json.accessors.length,
      roots: json.scenes[0].nodes.length,
      bodyNodes: subtree(root).length,
      bodyPrimitives: bodyPrims.length,
      bodyVertices: bodyPrims.reduce((n, p) => n + json.accessors[p.attributes.POSITION].count, 0),
      bodyTriangles: bodyPrims.reduce((n, p) => n + json.accessors[p.indices].count / 3, 0),
    }).toEqual({
      glbBytes: 1177052,
      base64Chars: 1569404,
      jsonChunkBytes: 58720,
      nodes: 102,
      meshes: 75,
      primitives: 87,
      accessors: 269,
      roots: 6,
      bodyNodes: 97,
      bodyPrimitives: 110,
      bodyVertices: 47127,
      bodyTriangles: 40954,
    });
    const r3 = (v) => v.map((x) => Math.round(x * 1000) / 1000);
    expect({ bbMin: r3(scene.bbMin), bbMax: r3(scene.bbMax), center: r3(scene.center), radius: r3([scene.radius])[0] }).toEqual({
      bbMin: [-6.502, -9.72, -1.34],
      bbMax: [6.46, 8.88, 7.42],
      center: [-0.021, -0.42, 3.04],
      radius: 9.3,
    });
  });

  it('is built the same way every time', () => {
    expect(Buffer.from(encodeGlb(buildMicroscope())).equals(Buffer.from(glb))).toBe(true);
  });

  it('offers the turret parts at the node indices the turret demo addresses', () => {
    const names = Object.fromEntries([11, 24, 32, 33, 34, 35, 36].map((i) => [i, json.nodes[i].name]));
    expect(names).toEqual({
      11: 'stage_plate',
      24: 'nosepiece_cap',
      32: 'nosepiece_drum',
      33: 'objective_40x',
      34: 'objective_10x',
      35: 'objective_100x',
      36: 'objective_4x',
    });
    const body = new Set(subtree(root));
    for (const i of [11, 24, 32, 33, 34, 35, 36]) {
      expect(body.has(i)).toBe(true);
      expect(json.nodes[i].children).toBeUndefined();
    }
    const lengths = [33, 34, 35, 36].map((i) => {
      const a = json.accessors[json.meshes[json.nodes[i].mesh].primitives[0].attributes.POSITION];
      return +(a.max[1] - a.min[1]).toFixed(3);
    });
    expect(new Set(lengths).size).toBe(4);
  });

  it('stays within what the loader supports', () => {
    expect(json.asset.version).toBe('2.0');
    for (const n of json.nodes) expect(n.matrix).toBeUndefined();
    for (const p of prims) {
      expect(p.mode).toBe(4);
      expect(json.accessors[p.indices]).toMatchObject({ componentType: 5123, type: 'SCALAR' });
      const pos = json.accessors[p.attributes.POSITION];
      expect(pos).toMatchObject({ componentType: 5126, type: 'VEC3' });
      expect(pos.min).toHaveLength(3);
      expect(pos.max).toHaveLength(3);
      if (p.attributes.NORMAL !== undefined) expect(json.accessors[p.attributes.NORMAL]).toMatchObject({ componentType: 5126, type: 'VEC3' });
    }
    for (const a of json.accessors) {
      expect(a.byteOffset).toBeUndefined();
      expect(a.normalized).toBeUndefined();
      expect(json.bufferViews[a.bufferView].byteStride).toBeUndefined();
    }
    expect(new Set(json.accessors.map((a) => a.bufferView)).size).toBe(json.accessors.length);
    expect(json.materials.map((m) => m.name).sort()).toEqual(Object.keys(L.MATS).sort());
    // one body primitive without material and one without normals exercise the fallbacks
    expect(scene.items.filter((d) => d.mat === undefined).map((d) => json.nodes[d.node].name)).toEqual(['bracket_screw']);
    expect(scene.items.filter((d) => d.prim.attributes.NORMAL === undefined).map((d) => json.nodes[d.node].name)).toEqual(['base_label']);
  });

  it('keeps the body root ahead of the studio roots, which are listed first', () => {
    const roots = json.scenes[0].nodes;
    expect(roots[0]).not.toBe(root);
    expect(json.nodes[root].name).toBe('body');
    const others = roots.filter((r) => r !== root).map((r) => json.nodes[r]);
    expect(others.map((n) => n.name)).toEqual(['backdrop', 'key_light', 'fill_light', 'rim_light', 'floor_card']);
    expect(Math.max(...others.flatMap((n) => n.scale ?? [1]))).toBeGreaterThan(100);
  });

  it('winds every triangle towards the side its vertex normals face', () => {
    let checked = 0;
    for (const p of prims) {
      if (p.attributes.NORMAL === undefined) continue;
      const pos = accRead(p.attributes.POSITION);
      const nrm = accRead(p.attributes.NORMAL);
      const idx = accRead(p.indices);
      for (let t = 0; t < idx.length; t += 3) {
        const [a, b, c] = [idx[t], idx[t + 1], idx[t + 2]];
        const e1 = [0, 1, 2].map((k) => pos[3 * b + k] - pos[3 * a + k]);
        const e2 = [0, 1, 2].map((k) => pos[3 * c + k] - pos[3 * a + k]);
        const g = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
        const n = [0, 1, 2].map((k) => nrm[3 * a + k] + nrm[3 * b + k] + nrm[3 * c + k]);
        if (g[0] * n[0] + g[1] * n[1] + g[2] * n[2] <= 0) throw new Error(`primitive with accessor ${p.indices}: triangle ${t / 3} faces away from its normals`);
        checked++;
      }
    }
    expect(checked).toBeGreaterThan(10000);
  });
});
