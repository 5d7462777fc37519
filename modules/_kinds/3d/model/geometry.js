// Mesh builders for the procedural microscope: lathes, lofted rounded slabs, swept sections and
// extrusions. A mesh is { pos, nrm, idx, uv? } with flat number arrays; every triangle is wound
// counter-clockwise as seen from the side its vertex normals point to.

const CREASE_COS = Math.cos((32 * Math.PI) / 180);

export function emptyMesh() {
  return { pos: [], nrm: [], idx: [] };
}

function addVertex(m, p, n) {
  m.pos.push(p[0], p[1], p[2]);
  m.nrm.push(n[0], n[1], n[2]);
  return m.pos.length / 3 - 1;
}

const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
export const normalize = (a) => {
  const l = Math.hypot(a[0], a[1], a[2]) || 1;
  return [a[0] / l, a[1] / l, a[2] / l];
};

function vertexAt(m, i) {
  return [m.pos[3 * i], m.pos[3 * i + 1], m.pos[3 * i + 2]];
}

// Emits triangle (a, b, c), wound so that it faces along its vertex normals; drops slivers.
function tri(m, a, b, c) {
  const pa = vertexAt(m, a);
  const g = cross(sub(vertexAt(m, b), pa), sub(vertexAt(m, c), pa));
  const area = Math.hypot(g[0], g[1], g[2]);
  if (area < 1e-10) return;
  const n = [0, 1, 2].map((k) => m.nrm[3 * a + k] + m.nrm[3 * b + k] + m.nrm[3 * c + k]);
  if (dot(g, n) >= 0) m.idx.push(a, b, c);
  else m.idx.push(a, c, b);
}

function quad(m, a, b, c, d) {
  tri(m, a, b, c);
  tri(m, a, c, d);
}

// Joins two rows of vertex indices (same length) into a strip of quads.
function stitch(m, rowA, rowB) {
  for (let i = 0; i + 1 < rowA.length; i++) quad(m, rowA[i], rowA[i + 1], rowB[i + 1], rowB[i]);
}

// Closes a ring with a fan around its centroid, facing `n`.
function cap(m, ring, n) {
  const c = [0, 0, 0];
  for (const i of ring) {
    const p = vertexAt(m, i);
    c[0] += p[0] / ring.length;
    c[1] += p[1] / ring.length;
    c[2] += p[2] / ring.length;
  }
  const rim = ring.map((i) => addVertex(m, vertexAt(m, i), n));
  const hub = addVertex(m, c, n);
  for (let i = 0; i + 1 < rim.length; i++) tri(m, hub, rim[i], rim[i + 1]);
}

// Circle outline (closed: first point repeated) of `seg` points at the origin with radial
// normals: lofting it with offsets r gives a lathe.
export function circleCore(seg) {
  const out = [];
  for (let i = 0; i <= seg; i++) {
    const a = (2 * Math.PI * i) / seg;
    out.push({ p: [0, 0], n: [Math.cos(a), Math.sin(a)] });
  }
  return out;
}

// Rounded-rectangle outline core: the corner centres of a rectangle of half sizes hx, hz, each
// with a quarter fan of normals, so that lofting with offset r gives corner radius r.
export function roundedRectCore(hx, hz, seg = 6) {
  const out = [];
  const corners = [
    [hx, hz, 0],
    [-hx, hz, 0.5 * Math.PI],
    [-hx, -hz, Math.PI],
    [hx, -hz, 1.5 * Math.PI],
  ];
  for (const [x, z, a0] of corners) {
    for (let i = 0; i <= seg; i++) {
      const a = a0 + (0.5 * Math.PI * i) / seg;
      out.push({ p: [x, z], n: [Math.cos(a), Math.sin(a)] });
    }
  }
  out.push(out[0]);
  return out;
}

// Turns a loft core into a real outline at offset r (for sweeps and extrusions).
export function offsetOutline(core, r) {
  return core.map(({ p, n }) => ({ p: [p[0] + n[0] * r, p[1] + n[1] * r], n }));
}

// Toothed outline for knurled grips: `teeth` flat-topped ridges between radii r0 and r1,
// creased at every corner.
export function gearOutline(r0, r1, teeth) {
  const pts = [];
  for (let t = 0; t < teeth; t++) {
    const base = (2 * Math.PI * t) / teeth;
    const step = (2 * Math.PI) / teeth;
    for (const [f, r] of [
      [0, r0],
      [0.22, r1],
      [0.62, r1],
      [0.84, r0],
    ]) {
      const a = base + f * step;
      pts.push([r * Math.cos(a), r * Math.sin(a)]);
    }
  }
  const out = [];
  for (let i = 0; i < pts.length; i++) {
    const a = pts[i];
    const b = pts[(i + 1) % pts.length];
    const e = [b[0] - a[0], b[1] - a[1]];
    const l = Math.hypot(e[0], e[1]);
    const n = [e[1] / l, -e[0] / l];
    out.push({ p: a, n }, { p: b, n });
  }
  return out;
}

// Lofts a closed outline core along a 2-D profile [[r, y], ...] (bottom to top, outside on the
// right): the ring at profile point (r, y) is every core point moved by r along its outline
// normal, at height y. Profile joints flatter than the crease angle share an averaged normal,
// sharper ones get a ring for each side. End rings that enclose an area are capped.
export function loft(core, profile, { caps = true } = {}) {
  const m = emptyMesh();
  const segN = [];
  for (let k = 0; k + 1 < profile.length; k++) {
    const dr = profile[k + 1][0] - profile[k][0];
    const dy = profile[k + 1][1] - profile[k][1];
    const l = Math.hypot(dr, dy) || 1;
    segN.push([dy / l, -dr / l]);
  }
  const shared = new Map();
  const ringAt = (k, s) => {
    const own = segN[s];
    const other = segN[k === s ? s - 1 : s + 1];
    const smooth = other && own[0] * other[0] + own[1] * other[1] > CREASE_COS;
    if (smooth && shared.has(k)) return shared.get(k);
    const n2 = smooth ? normalize([own[0] + other[0], own[1] + other[1], 0]) : own;
    const [r, y] = profile[k];
    const ring = core.map(({ p, n }) =>
      addVertex(m, [p[0] + n[0] * r, y, p[1] + n[1] * r], normalize([n[0] * n2[0], n2[1], n[1] * n2[0]])),
    );
    if (smooth) shared.set(k, ring);
    return ring;
  };
  let first = null;
  let last = null;
  for (let s = 0; s < segN.length; s++) {
    const a = ringAt(s, s);
    const b = ringAt(s + 1, s);
    stitch(m, a, b);
    first ??= a;
    last = b;
  }
  const hasArea = (ring) => ring.some((i) => Math.hypot(...sub(vertexAt(m, i), vertexAt(m, ring[0]))) > 1e-9);
  if (caps && hasArea(first)) cap(m, first, [0, -1, 0]);
  if (caps && hasArea(last)) cap(m, last, [0, 1, 0]);
  return m;
}

// Lathe about +y from a profile [[r, y], ...].
export function lathe(profile, seg = 48, opts) {
  return loft(circleCore(seg), profile, opts);
}

// Sweeps a closed outline along a spine of frames { o, u, v, s }: outline point (x, z) sits at
// o + s·(x·u + z·v). Both ends are capped.
export function sweep(outline, frames, { caps = true } = {}) {
  const m = emptyMesh();
  const rings = frames.map(({ o, u, v, s = 1 }) =>
    outline.map(({ p, n }) =>
      addVertex(
        m,
        [0, 1, 2].map((k) => o[k] + s * (p[0] * u[k] + p[1] * v[k])),
        normalize([0, 1, 2].map((k) => n[0] * u[k] + n[1] * v[k])),
      ),
    ),
  );
  for (let i = 0; i + 1 < rings.length; i++) stitch(m, rings[i], rings[i + 1]);
  if (caps) {
    const t0 = normalize(sub(frames[0].o, frames[1].o));
    const l = frames.length;
    const t1 = normalize(sub(frames[l - 1].o, frames[l - 2].o));
    cap(m, rings[0], t0);
    cap(m, rings[l - 1], t1);
  }
  return m;
}

// Straight extrusion of an outline in the x-z plane from y0 to y1.
export function extrude(outline, y0, y1) {
  const u = [1, 0, 0];
  const v = [0, 0, 1];
  return sweep(outline, [
    { o: [0, y0, 0], u, v },
    { o: [0, y1, 0], u, v },
  ]);
}

// Frames along a planar path in the x-y plane (section spanned by the in-plane normal and +z),
// with a per-point scale.
export function planarFrames(points, scales) {
  return points.map((o, i) => {
    const a = points[Math.max(0, i - 1)];
    const b = points[Math.min(points.length - 1, i + 1)];
    const t = normalize([b[0] - a[0], b[1] - a[1], 0]);
    return { o: [o[0], o[1], o[2] ?? 0], u: [t[1], -t[0], 0], v: [0, 0, 1], s: scales ? scales[i] : 1 };
  });
}

// Rounded box centred at the origin: half sizes hx, hy, hz, vertical edge radius rc and a bevel
// of radius rb on the top and bottom edges.
export function roundedBox(hx, hy, hz, rc, rb = Math.min(rc, hy) * 0.5, seg = 4) {
  const core = roundedRectCore(hx - rc, hz - rc, 6);
  const profile = [[0, -hy]];
  for (let i = 0; i <= seg; i++) {
    const a = -0.5 * Math.PI + (0.5 * Math.PI * i) / seg;
    profile.push([rc - rb + rb * Math.cos(a), -hy + rb + rb * Math.sin(a)]);
  }
  for (let i = 0; i <= seg; i++) {
    const a = (0.5 * Math.PI * i) / seg;
    profile.push([rc - rb + rb * Math.cos(a), hy - rb + rb * Math.sin(a)]);
  }
  profile.push([0, hy]);
  return loft(core, profile);
}

// Quarter-round fillet points from angle a0 to a1 (radians) around (cx, cy).
export function arc(cx, cy, r, a0, a1, seg = 6) {
  const out = [];
  for (let i = 0; i <= seg; i++) {
    const a = a0 + ((a1 - a0) * i) / seg;
    out.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
  }
  return out;
}

// Applies a column-major 4x4 rigid or uniformly scaled transform to a mesh (copy).
export function transformMesh(mesh, mat) {
  const out = { pos: [], nrm: [], idx: mesh.idx.slice() };
  if (mesh.uv) out.uv = mesh.uv.slice();
  for (let i = 0; i < mesh.pos.length; i += 3) {
    const [x, y, z] = [mesh.pos[i], mesh.pos[i + 1], mesh.pos[i + 2]];
    out.pos.push(
      mat[0] * x + mat[4] * y + mat[8] * z + mat[12],
      mat[1] * x + mat[5] * y + mat[9] * z + mat[13],
      mat[2] * x + mat[6] * y + mat[10] * z + mat[14],
    );
    const [a, b, c] = [mesh.nrm[i], mesh.nrm[i + 1], mesh.nrm[i + 2]];
    const n = normalize([
      mat[0] * a + mat[4] * b + mat[8] * c,
      mat[1] * a + mat[5] * b + mat[9] * c,
      mat[2] * a + mat[6] * b + mat[10] * c,
    ]);
    out.nrm.push(n[0], n[1], n[2]);
  }
  return out;
}

// Concatenates meshes into one.
export function mergeMeshes(...meshes) {
  const out = emptyMesh();
  for (const m of meshes) {
    const base = out.pos.length / 3;
    out.pos.push(...m.pos);
    out.nrm.push(...m.nrm);
    for (const i of m.idx) out.idx.push(base + i);
  }
  return out;
}

// Flat rectangle in the x-z plane facing +y, with texture coordinates.
export function plate(hx, hz, y = 0) {
  const m = emptyMesh();
  const n = [0, 1, 0];
  const v = [
    [-hx, y, -hz],
    [hx, y, -hz],
    [hx, y, hz],
    [-hx, y, hz],
  ].map((p) => addVertex(m, p, n));
  quad(m, v[0], v[1], v[2], v[3]);
  m.uv = [0, 0, 1, 0, 1, 1, 0, 1];
  return m;
}
