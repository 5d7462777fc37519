// Writes the microscope scene as glTF 2.0 binary: triangle lists with unsigned 16-bit indices,
// float POSITION (with min/max) and NORMAL, optional TEXCOORD_0, every accessor in a buffer view
// of its own, TRS nodes only.

const FLOAT = 5126;
const USHORT = 5123;
const ARRAY_BUFFER = 34962;
const ELEMENT_ARRAY_BUFFER = 34963;

function pad4(n) {
  return (n + 3) & ~3;
}

// Shortest decimal that survives the round trip through a 32-bit float, so that the JSON
// bounds agree exactly with the binary data.
function f32(x) {
  const v = Math.fround(x);
  for (let d = 1; d <= 9; d++) {
    const s = Number(v.toPrecision(d));
    if (Math.fround(s) === v) return s;
  }
  return v;
}

export function encodeGlb({ parts, sceneRoots, materials }) {
  const chunks = [];
  let byteLength = 0;
  const bufferViews = [];
  const accessors = [];
  const addAccessor = (typed, type, target, extra = {}) => {
    bufferViews.push({ buffer: 0, byteOffset: byteLength, byteLength: typed.byteLength, target });
    chunks.push({ offset: byteLength, bytes: new Uint8Array(typed.buffer, typed.byteOffset, typed.byteLength) });
    byteLength = pad4(byteLength + typed.byteLength);
    const comps = type === 'VEC3' ? 3 : type === 'VEC2' ? 2 : 1;
    accessors.push({
      bufferView: bufferViews.length - 1,
      componentType: typed instanceof Float32Array ? FLOAT : USHORT,
      count: typed.length / comps,
      type,
      ...extra,
    });
    return accessors.length - 1;
  };

  const primitiveOf = ({ geom, mat, noNormals, uv }) => {
    if (geom.pos.length / 3 > 0xffff) throw new Error('primitive exceeds 65535 vertices');
    const pos = new Float32Array(geom.pos);
    const min = [Infinity, Infinity, Infinity];
    const max = [-Infinity, -Infinity, -Infinity];
    for (let i = 0; i < pos.length; i++) {
      min[i % 3] = Math.min(min[i % 3], pos[i]);
      max[i % 3] = Math.max(max[i % 3], pos[i]);
    }
    const attributes = { POSITION: addAccessor(pos, 'VEC3', ARRAY_BUFFER, { min: min.map(f32), max: max.map(f32) }) };
    if (!noNormals) attributes.NORMAL = addAccessor(new Float32Array(geom.nrm), 'VEC3', ARRAY_BUFFER);
    if (uv) attributes.TEXCOORD_0 = addAccessor(new Float32Array(geom.uv), 'VEC2', ARRAY_BUFFER);
    const prim = { attributes, indices: addAccessor(new Uint16Array(geom.idx), 'SCALAR', ELEMENT_ARRAY_BUFFER), mode: 4 };
    if (mat !== undefined) prim.material = materials.indexOf(mat);
    if (prim.material === -1) throw new Error(`unknown material ${mat}`);
    return prim;
  };

  const meshes = [];
  const shared = new Map();
  const nodes = parts.map((part) => {
    const node = { name: part.name };
    let mesh = part.share ? shared.get(part.share) : undefined;
    if (mesh === undefined) {
      meshes.push({ name: part.share ?? part.name, primitives: part.prims.map(primitiveOf) });
      mesh = meshes.length - 1;
      if (part.share) shared.set(part.share, mesh);
    }
    node.mesh = mesh;
    if (part.t) node.translation = part.t.map(f32);
    if (part.r) node.rotation = part.r.map(f32);
    if (part.s) node.scale = part.s.map(f32);
    return node;
  });
  parts.forEach((part, i) => {
    if (part.parent === undefined) return;
    (nodes[part.parent].children ??= []).push(i);
  });

  const json = {
    asset: { version: '2.0', generator: 'Lumifa tools/microscope' },
    scene: 0,
    scenes: [{ name: 'studio', nodes: sceneRoots }],
    nodes,
    meshes,
    materials: materials.map((name) => ({ name, doubleSided: true })),
    accessors,
    bufferViews,
    buffers: [{ byteLength }],
  };

  const jsonBytes = new TextEncoder().encode(JSON.stringify(json));
  const jsonLen = pad4(jsonBytes.length);
  const total = 12 + 8 + jsonLen + 8 + byteLength;
  const out = new Uint8Array(total);
  const dv = new DataView(out.buffer);
  dv.setUint32(0, 0x46546c67, true);
  dv.setUint32(4, 2, true);
  dv.setUint32(8, total, true);
  dv.setUint32(12, jsonLen, true);
  dv.setUint32(16, 0x4e4f534a, true);
  out.fill(0x20, 20, 20 + jsonLen);
  out.set(jsonBytes, 20);
  const binAt = 20 + jsonLen;
  dv.setUint32(binAt, byteLength, true);
  dv.setUint32(binAt + 4, 0x004e4942, true);
  for (const c of chunks) out.set(c.bytes, binAt + 8 + c.offset);
  return out;
}
