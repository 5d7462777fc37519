// Embedded model loading: a minimal glTF 2.0 binary reader for exactly what the embedded
// microscope uses (triangle lists, TRS nodes, float and unsigned index accessors), the scene
// graph, the body root, the draw list with its bounds and the appearance of each material.

// Appearance by material name: base colour c, gloss g, shininess sh, opacity a, glass, emissive e.
const MATS = {
  glossywhite: { c: [0.93, 0.92, 0.89], g: 0.5, sh: 60 },
  glossyblack: { c: [0.12, 0.12, 0.135], g: 0.85, sh: 110 },
  glossydarkgrey: { c: [0.26, 0.27, 0.29], g: 0.6, sh: 70 },
  glass: { c: [0.8, 0.89, 0.93], g: 1.0, sh: 160, a: 0.3, glass: true },
  'glass.002': { c: [0.84, 0.92, 0.95], g: 1.0, sh: 160, a: 0.38, glass: true },
  smallmicro_box: { c: [0.87, 0.84, 0.77], g: 0.35, sh: 30 },
  emission: { c: [0.07, 0.02, 0.02], g: 0.2, sh: 20, e: [1.1, 0.1, 0.07] },
  button: { c: [0.15, 0.16, 0.18], g: 0.5, sh: 60 },
  white: { c: [0.96, 0.95, 0.92], g: 0.3, sh: 24 },
  red: { c: [0.76, 0.22, 0.19], g: 0.45, sh: 50 },
  yellow: { c: [0.92, 0.71, 0.22], g: 0.45, sh: 50 },
  plastic: { c: [0.85, 0.85, 0.86], g: 0.3, sh: 24 },
  'Material.001': { c: [0.75, 0.76, 0.78], g: 0.3, sh: 24 },
  'Material.002': { c: [0, 0, 0], g: 0, sh: 1, e: [0.45, 0.59, 0.67] },
  'Material.003': { c: [0.85, 0.85, 0.86], g: 0.3, sh: 24 },
};

// Look of a primitive without material, of a material without name or with an unknown name.
const FALLBACK = { c: [0.62, 0.62, 0.64], g: 0.3, sh: 32 };

const GLB_JSON = 0x4e4f534a;
const GLB_BIN = 0x004e4942;

// Decodes standard base64 into bytes.
function decodeB64(s) {
  const text = atob(s);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

// Inflates base64 text of raw-deflated bytes, as the model is embedded. The bytes are written
// straight into the decompressor: a Blob's stream is read through WebKit's loader, which took
// 10–470 ms for the microscopes' 257 kB where writing them takes 3–7 ms.
async function inflateB64(s) {
  const inflate = new DecompressionStream('deflate-raw');
  const writer = inflate.writable.getWriter();
  const written = writer.write(decodeB64(s)).then(() => writer.close());
  const [bytes] = await Promise.all([new Response(inflate.readable).arrayBuffer(), written]);
  return new Uint8Array(bytes);
}

// Splits a GLB container into its parsed JSON and a view of its binary chunk (no copy).
function parseGlb(u8) {
  const dv = new DataView(u8.buffer, u8.byteOffset, u8.byteLength);
  let json = null;
  let bin = null;
  for (let off = 12; off < u8.byteLength; ) {
    const len = dv.getUint32(off, true);
    const type = dv.getUint32(off + 4, true);
    const data = u8.subarray(off + 8, off + 8 + len);
    if (type === GLB_JSON) json = JSON.parse(new TextDecoder().decode(data));
    else if (type === GLB_BIN) bin = data;
    off += 8 + len;
  }
  return { json, bin };
}

// Returns accRead(ai): the elements of accessor ai as a typed array, read value by value from
// the binary chunk (tightly packed, little-endian).
function accessorReader({ json, bin }) {
  const dv = new DataView(bin.buffer, bin.byteOffset, bin.byteLength);
  return function accRead(ai) {
    const acc = json.accessors[ai];
    const view = json.bufferViews[acc.bufferView];
    const at = (view.byteOffset || 0) + (acc.byteOffset || 0);
    const n = acc.count * (acc.type === 'VEC3' ? 3 : acc.type === 'VEC2' ? 2 : 1);
    let out;
    switch (acc.componentType) {
      case 5126:
        out = new Float32Array(n);
        for (let i = 0; i < n; i++) out[i] = dv.getFloat32(at + 4 * i, true);
        break;
      case 5125:
        out = new Uint32Array(n);
        for (let i = 0; i < n; i++) out[i] = dv.getUint32(at + 4 * i, true);
        break;
      case 5123:
        out = new Uint16Array(n);
        for (let i = 0; i < n; i++) out[i] = dv.getUint16(at + 2 * i, true);
        break;
      default:
        out = new Uint8Array(n);
        for (let i = 0; i < n; i++) out[i] = dv.getUint8(at + i);
    }
    return out;
  };
}

// ---- 4×4 matrices, column-major: element (row r, column c) at 4c + r ----

function mIdent(out = new Float32Array(16)) {
  out.fill(0);
  out[0] = out[5] = out[10] = out[15] = 1;
  return out;
}

// a·b (out may alias neither a nor b).
function mMul(a, b, out = new Float32Array(16)) {
  for (let c = 0; c < 4; c++) {
    for (let r = 0; r < 4; r++) {
      out[4 * c + r] =
        a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1] + a[8 + r] * b[4 * c + 2] + a[12 + r] * b[4 * c + 3];
    }
  }
  return out;
}

// T·R·S from translation, rotation quaternion (x, y, z, w) and scale, each optional.
function mTrs(t = [0, 0, 0], q = [0, 0, 0, 1], s = [1, 1, 1]) {
  const [x, y, z, w] = q;
  const m = new Float32Array(16);
  m[0] = (1 - 2 * (y * y + z * z)) * s[0];
  m[1] = 2 * (x * y + z * w) * s[0];
  m[2] = 2 * (x * z - y * w) * s[0];
  m[4] = 2 * (x * y - z * w) * s[1];
  m[5] = (1 - 2 * (x * x + z * z)) * s[1];
  m[6] = 2 * (y * z + x * w) * s[1];
  m[8] = 2 * (x * z + y * w) * s[2];
  m[9] = 2 * (y * z - x * w) * s[2];
  m[10] = (1 - 2 * (x * x + y * y)) * s[2];
  m[12] = t[0];
  m[13] = t[1];
  m[14] = t[2];
  m[15] = 1;
  return m;
}

// Transforms point p with w = 1 (no division).
function mPoint(m, p) {
  return [
    m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
    m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
    m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14],
  ];
}

function cross3(a, b) {
  return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
}

// Unit vector along a; the zero vector stays zero.
function norm3(a) {
  const l = Math.hypot(a[0], a[1], a[2]) || 1;
  return [a[0] / l, a[1] / l, a[2] / l];
}

// ---- scene ----

// World matrix of every node reached from scene 0's roots, depth first.
function evalWorld(json) {
  const world = new Array(json.nodes.length);
  const visit = (ni, parent) => {
    const n = json.nodes[ni];
    world[ni] = mMul(parent, mTrs(n.translation, n.rotation, n.scale));
    for (const c of n.children || []) visit(c, world[ni]);
  };
  for (const r of json.scenes[0].nodes) visit(r, mIdent());
  return world;
}

function countMeshNodes(json, ni) {
  const n = json.nodes[ni];
  let count = n.mesh !== undefined ? 1 : 0;
  for (const c of n.children || []) count += countMeshNodes(json, c);
  return count;
}

// The root whose subtree holds the most mesh nodes; the earlier root wins a tie.
function bodyRoot(json) {
  let best = -1;
  let bestCount = -1;
  for (const r of json.scenes[0].nodes) {
    const count = countMeshNodes(json, r);
    if (count > bestCount) {
      best = r;
      bestCount = count;
    }
  }
  return best;
}

// World box of the eight corners of a POSITION accessor's min/max under matrix m, merged into
// box (mn, mx).
function growBox(mn, mx, acc, m) {
  if (!acc.min || !acc.max) throw new Error('POSITION accessor without min/max');
  for (let k = 0; k < 8; k++) {
    const p = mPoint(m, [k & 1 ? acc.max[0] : acc.min[0], k & 2 ? acc.max[1] : acc.min[1], k & 4 ? acc.max[2] : acc.min[2]]);
    for (let i = 0; i < 3; i++) {
      mn[i] = Math.min(mn[i], p[i]);
      mx[i] = Math.max(mx[i], p[i]);
    }
  }
}

function appearanceOf(json, mat) {
  const name = mat === undefined ? undefined : json.materials?.[mat]?.name;
  return (name !== undefined && Object.prototype.hasOwnProperty.call(MATS, name) && MATS[name]) || FALLBACK;
}

// Draw items {node, prim, mat, md} of the body root's subtree (a node before its children,
// primitives in mesh order) and the world bounds of everything drawn.
function collectScene(json, world, root) {
  const items = [];
  const bbMin = [Infinity, Infinity, Infinity];
  const bbMax = [-Infinity, -Infinity, -Infinity];
  const visit = (ni) => {
    const n = json.nodes[ni];
    if (n.mesh !== undefined) {
      for (const prim of json.meshes[n.mesh].primitives) {
        items.push({ node: ni, prim, mat: prim.material, md: appearanceOf(json, prim.material) });
        growBox(bbMin, bbMax, json.accessors[prim.attributes.POSITION], world[ni]);
      }
    }
    for (const c of n.children || []) visit(c);
  };
  visit(root);
  const center = [0, 1, 2].map((i) => (bbMin[i] + bbMax[i]) / 2);
  const radius = Math.max(bbMax[0] - bbMin[0], bbMax[1] - bbMin[1], bbMax[2] - bbMin[2]) / 2;
  return { items, bbMin, bbMax, center, radius };
}

// Interleaved vertex data for one primitive: x, y, z, nx, ny, nz per vertex; a primitive
// without normals is lit as if every normal were (0, 1, 0).
function interleave(pos, nrm) {
  const n = pos.length / 3;
  const out = new Float32Array(6 * n);
  for (let i = 0; i < n; i++) {
    out[6 * i] = pos[3 * i];
    out[6 * i + 1] = pos[3 * i + 1];
    out[6 * i + 2] = pos[3 * i + 2];
    out[6 * i + 3] = nrm ? nrm[3 * i] : 0;
    out[6 * i + 4] = nrm ? nrm[3 * i + 1] : 1;
    out[6 * i + 5] = nrm ? nrm[3 * i + 2] : 0;
  }
  return out;
}
