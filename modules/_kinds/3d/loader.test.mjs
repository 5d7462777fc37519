import { deflateRawSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { loadPieces } from './load-pieces.mjs';
import { encodeGlb } from './model/glb.js';
import { lathe, plate } from './model/geometry.js';

const L = loadPieces(['loader.js'], [
  'MATS', 'FALLBACK', 'decodeB64', 'inflateB64', 'parseGlb', 'accessorReader', 'mIdent', 'mMul', 'mTrs', 'mPoint',
  'cross3', 'norm3', 'evalWorld', 'bodyRoot', 'collectScene', 'interleave',
]);

function load(glb) {
  const b64 = Buffer.from(glb).toString('base64');
  const gltf = L.parseGlb(L.decodeB64(b64));
  const world = L.evalWorld(gltf.json);
  const scene = L.collectScene(gltf.json, world, L.bodyRoot(gltf.json));
  return { gltf, world, scene, accRead: L.accessorReader(gltf) };
}

const quad = plate(0.5, 0.5);
const near = (v) => v.map((x) => expect.closeTo(x, 5));

describe('loader on small GLB fixtures', () => {
  it('lights a primitive without normals as if every normal were +y', () => {
    const { scene, accRead } = load(
      encodeGlb({ parts: [{ name: 'p', prims: [{ geom: quad, mat: 'white', noNormals: true }], root: true }], sceneRoots: [0], materials: ['white'] }),
    );
    const attrs = scene.items[0].prim.attributes;
    expect(attrs.NORMAL).toBeUndefined();
    const v = L.interleave(accRead(attrs.POSITION), null);
    expect(v.length).toBe(24);
    for (let i = 0; i < 4; i++) expect([...v.slice(6 * i + 3, 6 * i + 6)]).toEqual([0, 1, 0]);
    expect([...v.slice(0, 3)]).toEqual([-0.5, 0, -0.5]);
  });

  it.each([
    ['a name missing from the table', ['mystery'], 'mystery'],
    ['a material without name', [undefined], undefined],
    ['no material at all', ['white'], undefined],
  ])('draws %s in the fallback grey', (_, materials, mat) => {
    const glb = encodeGlb({ parts: [{ name: 'p', prims: [{ geom: quad, mat }], root: true }], sceneRoots: [0], materials });
    const { scene } = load(glb);
    expect(scene.items[0].md).toBe(L.FALLBACK);
    expect(L.FALLBACK.c).toEqual([0.62, 0.62, 0.64]);
  });

  it('maps known names to their appearance and keeps inherited property names out', () => {
    const glb = encodeGlb({
      parts: [{ name: 'p', prims: [{ geom: quad, mat: 'glass' }, { geom: quad, mat: 'constructor' }], root: true }],
      sceneRoots: [0],
      materials: ['glass', 'constructor'],
    });
    const { scene } = load(glb);
    expect(scene.items.map((d) => d.md)).toEqual([L.MATS.glass, L.FALLBACK]);
  });

  it('draws the first of two roots with equally many mesh nodes, and only its subtree', () => {
    const parts = [
      { name: 'a', prims: [{ geom: quad, mat: 'white' }], t: [10, 0, 0], root: true },
      { name: 'b', prims: [{ geom: quad, mat: 'white' }], t: [-10, 0, 0], root: true },
    ];
    const { scene } = load(encodeGlb({ parts, sceneRoots: [1, 0], materials: ['white'] }));
    expect(scene.items.map((d) => d.node)).toEqual([1]);
    expect(scene.bbMin[0]).toBeCloseTo(-10.5);
    expect(scene.bbMax[0]).toBeCloseTo(-9.5);
  });

  it('frames only the body: a huge backdrop root does not enter the bounds', () => {
    const cube = lathe([[0, 0], [1, 0], [1, 2], [0, 2]], 8);
    const parts = [
      { name: 'body', prims: [{ geom: cube, mat: 'white' }], root: true },
      { name: 'arm', prims: [{ geom: cube, mat: 'white' }], t: [0, 2, 0], parent: 0 },
      { name: 'backdrop', prims: [{ geom: quad, mat: 'white' }], s: [103, 1, 103], root: true },
    ];
    const { scene } = load(encodeGlb({ parts, sceneRoots: [2, 0], materials: ['white'] }));
    expect(scene.items.map((d) => d.node)).toEqual([0, 1]);
    expect(scene.bbMin).toEqual(near([-1, 0, -1]));
    expect(scene.bbMax).toEqual(near([1, 4, 1]));
    expect(scene.center).toEqual(near([0, 2, 0]));
    expect(scene.radius).toBeCloseTo(2);
  });

  it('walks chunks by length, skips unknown types and reads from the binary chunk start with view and accessor offsets', () => {
    const bin = new Uint8Array(32);
    const dv = new DataView(bin.buffer);
    [1.5, -2, 3.25].forEach((v, i) => dv.setFloat32(12 + 4 * i, v, true));
    dv.setUint16(24, 7, true);
    dv.setUint16(26, 65535, true);
    const json = {
      accessors: [
        { bufferView: 0, byteOffset: 4, componentType: 5126, count: 1, type: 'VEC3' },
        { bufferView: 1, componentType: 5123, count: 2, type: 'SCALAR' },
        { bufferView: 1, componentType: 5121, count: 2, type: 'SCALAR' },
      ],
      bufferViews: [{ buffer: 0, byteOffset: 8 }, { buffer: 0, byteOffset: 24 }],
    };
    const text = new TextEncoder().encode(JSON.stringify(json).padEnd(Math.ceil(JSON.stringify(json).length / 4) * 4));
    const extra = new Uint8Array([1, 2, 3, 4]);
    const chunk = (type, data) => {
      const out = new Uint8Array(8 + data.length);
      const v = new DataView(out.buffer);
      v.setUint32(0, data.length, true);
      v.setUint32(4, type, true);
      out.set(data, 8);
      return out;
    };
    const body = [chunk(0x4e4f534a, text), chunk(0x12345678, extra), chunk(0x004e4942, bin)];
    const u8 = new Uint8Array(12 + body.reduce((n, c) => n + c.length, 0));
    let at = 12;
    for (const c of body) {
      u8.set(c, at);
      at += c.length;
    }
    const gltf = L.parseGlb(u8);
    expect(gltf.json.bufferViews).toHaveLength(2);
    expect(gltf.bin.byteLength).toBe(32);
    expect(gltf.bin.buffer).toBe(u8.buffer);
    const acc = L.accessorReader(gltf);
    expect([...acc(0)]).toEqual([1.5, -2, 3.25]);
    expect(acc(1)).toBeInstanceOf(Uint16Array);
    expect([...acc(1)]).toEqual([7, 65535]);
    expect([...acc(2)]).toEqual([7, 0]);
  });

  it('decodes base64 byte for byte', () => {
    const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect([...L.decodeB64(Buffer.from(bytes).toString('base64'))]).toEqual([...bytes]);
  });

  it('inflates the embedded form byte for byte, and rejects text that is not deflated data', async () => {
    const glb = Buffer.from(encodeGlb({ parts: [{ name: 'p', prims: [{ geom: quad, mat: 'white' }], root: true }], sceneRoots: [0], materials: ['white'] }));
    expect(Buffer.from(await L.inflateB64(deflateRawSync(glb).toString('base64'))).equals(glb)).toBe(true);
    await expect(L.inflateB64(Buffer.from('not deflated at all').toString('base64'))).rejects.toThrow();
  });
});

describe('matrix helpers', () => {
  const q90y = [0, Math.SQRT1_2, 0, Math.SQRT1_2]; // +90° about y: x → −z

  it('composes T·R·S: scale first, then rotate, then translate', () => {
    const m = L.mTrs([1, 2, 3], q90y, [2, 1, 1]);
    expect(L.mPoint(m, [1, 0, 0])).toEqual(near([1, 2, 1]));
    expect([m[12], m[13], m[14]]).toEqual([1, 2, 3]);
  });

  it('defaults every part of mTrs and multiplies in the order a·b', () => {
    expect([...L.mTrs()]).toEqual([...L.mIdent()]);
    const t = L.mTrs([5, 0, 0]);
    const r = L.mTrs(undefined, q90y);
    expect(L.mPoint(L.mMul(t, r), [1, 0, 0])).toEqual(near([5, 0, -1]));
    expect(L.mPoint(L.mMul(r, t), [1, 0, 0])).toEqual(near([0, 0, -6]));
  });

  it('keeps a zero vector zero and normalises others', () => {
    expect(L.norm3([0, 0, 0])).toEqual([0, 0, 0]);
    expect(L.norm3([3, 0, 4])).toEqual([0.6, 0, 0.8]);
    expect(L.cross3([1, 0, 0], [0, 1, 0])).toEqual([0, 0, 1]);
  });
});
