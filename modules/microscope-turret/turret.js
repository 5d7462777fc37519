// Objective turret assembly: re-builds the nosepiece of the embedded model, once, into a rigid
// chain — four vertical, parfocal tubes on a circle of radius TURRET_R about the pivot, the drum
// and its cap centred on the pivot, the working station on the stage's optical axis — and the
// motion helpers of the turret demo.

const TURRET_NODES = { stage: 11, cap: 24, drum: 32, objectives: [33, 34, 35, 36], reference: 36 };
const TURRET_GROUP = [24, 32, 33, 34, 35, 36];
// Fitted to the embedded model: the drum's flat underside reaches 0.98 from its axis and the
// widest tube is 0.55 across, so stations 0.62 from the pivot keep every tube under the drum
// (0.62 + 0.275 < 0.98) and neighbours 0.62·√2 ≈ 0.88 apart, well clear of each other.
const TURRET_R = 0.62;
// Tube tops enter the drum's underside by this much, so no seam shows.
const TUBE_INSET = 0.03;
// The optical-axis line ends this far inside the drum.
const AXIS_LINE_INSET = 0.04;
const EASE_BACK = 1.35;

// World box of some primitives of node ni (their POSITION bounds under world[ni]).
function primsBox(json, world, ni, prims) {
  const mn = [Infinity, Infinity, Infinity];
  const mx = [-Infinity, -Infinity, -Infinity];
  for (const prim of prims) growBox(mn, mx, json.accessors[prim.attributes.POSITION], world[ni]);
  return { min: mn, max: mx };
}

// Box of the node's first primitive: what the assembly measures.
function worldBB(json, world, ni) {
  return primsBox(json, world, ni, json.meshes[json.nodes[ni].mesh].primitives.slice(0, 1));
}

// Box of all the node's primitives: what the camera and the axis line use.
function nodeBB(json, world, ni) {
  return primsBox(json, world, ni, json.meshes[json.nodes[ni].mesh].primitives);
}

// Long axis of an objective's first primitive in world space: dir from mount to tip, the attach
// point (upper end), the tip (lower end) and the length between them.
function tubeAxis(json, world, ni) {
  const acc = json.accessors[json.meshes[json.nodes[ni].mesh].primitives[0].attributes.POSITION];
  const ext = [0, 1, 2].map((i) => acc.max[i] - acc.min[i]);
  const axis = ext[0] > ext[1] ? (ext[0] > ext[2] ? 0 : 2) : ext[1] > ext[2] ? 1 : 2;
  const m = world[ni];
  let dir = norm3([m[4 * axis], m[4 * axis + 1], m[4 * axis + 2]]);
  if (dir[1] > 0) dir = [-dir[0], -dir[1], -dir[2]];
  const c = [0, 1, 2].map((i) => (acc.min[i] + acc.max[i]) / 2);
  const endAt = (sign) => {
    const p = c.slice();
    p[axis] += (sign * ext[axis]) / 2;
    return mPoint(m, p);
  };
  const plus = endAt(1);
  const minus = endAt(-1);
  const [attach, tip] = plus[1] >= minus[1] ? [plus, minus] : [minus, plus];
  const length = Math.hypot(attach[0] - tip[0], attach[1] - tip[1], attach[2] - tip[2]);
  return { dir, attach, tip, length };
}

// Rotation taking dir onto the vertical (up or down, whichever is nearer), by Rodrigues'
// formula cos θ·I + sin θ·[u]× + (1 − cos θ)·u·uᵀ with u = dir × target.
function alignVertical(dir) {
  const target = dir[1] >= 0 ? [0, 1, 0] : [0, -1, 0];
  const u = cross3(dir, target);
  const m = mIdent();
  if (Math.hypot(u[0], u[1], u[2]) < 1e-6) return m;
  const [x, y, z] = norm3(u);
  const th = Math.acos(Math.min(1, Math.max(-1, dir[0] * target[0] + dir[1] * target[1] + dir[2] * target[2])));
  const c = Math.cos(th);
  const s = Math.sin(th);
  const k = 1 - c;
  // element (row r, column c) at 4c + r
  m[0] = c + k * x * x;
  m[1] = s * z + k * x * y;
  m[2] = -s * y + k * x * z;
  m[4] = -s * z + k * x * y;
  m[5] = c + k * y * y;
  m[6] = s * x + k * y * z;
  m[8] = s * y + k * x * z;
  m[9] = -s * x + k * y * z;
  m[10] = c + k * z * z;
  return m;
}

// Moves node ni by a world-space translation.
function shiftNode(world, ni, dx, dz) {
  const t = mIdent();
  t[12] = dx;
  t[14] = dz;
  world[ni] = mMul(t, world[ni]);
}

// Stands objective ni upright with its attach point on the station at azimuth phi, height top.
function mountObjective(json, world, ni, P, phi, top) {
  const { dir, attach } = tubeAxis(json, world, ni);
  const m = alignVertical(dir);
  const a = mPoint(m, attach);
  m[12] = P[0] + TURRET_R * Math.cos(phi) - a[0];
  m[13] = top - a[1];
  m[14] = P[1] + TURRET_R * Math.sin(phi) - a[2];
  world[ni] = mMul(m, world[ni]);
}

// Assembles the turret in place (world matrices of the group change) and returns its axis data.
function assembleTurret(json, world) {
  const stage = worldBB(json, world, TURRET_NODES.stage);
  const A = [(stage.min[0] + stage.max[0]) / 2, (stage.min[2] + stage.max[2]) / 2];
  const stageTop = stage.max[1];
  const P = [A[0], A[1] + TURRET_R];
  const drumBottom = worldBB(json, world, TURRET_NODES.drum).min[1];
  for (const ni of [TURRET_NODES.drum, TURRET_NODES.cap]) {
    const b = worldBB(json, world, ni);
    shiftNode(world, ni, P[0] - (b.min[0] + b.max[0]) / 2, P[1] - (b.min[2] + b.max[2]) / 2);
  }
  const ref = TURRET_NODES.reference;
  const refLength = tubeAxis(json, world, ref).length;
  const refTop = drumBottom + TUBE_INSET;
  const tipY = refTop - refLength;
  mountObjective(json, world, ref, P, -Math.PI / 2, refTop);
  const others = TURRET_NODES.objectives
    .filter((n) => n !== ref)
    .map((n) => ({ n, length: tubeAxis(json, world, n).length }))
    .sort((a, b) => a.length - b.length);
  others.forEach(({ n, length }, i) => mountObjective(json, world, n, P, -Math.PI / 2 + ((i + 1) * Math.PI) / 2, tipY + length));
  return {
    A,
    stageTop,
    R: TURRET_R,
    P,
    drumBottom,
    tipY,
    stations: [ref, ...others.map((o) => o.n)],
    lengths: [refLength, ...others.map((o) => o.length)],
  };
}

// Ease-out with overshoot: 0 at 0, 1 at 1, peak ≈ 1.066 at t ≈ 0.617.
function easeOutBack(t) {
  const u = t - 1;
  return 1 + (EASE_BACK + 1) * u * u * u + EASE_BACK * u * u;
}

// Group transform: rotation by a about the vertical through P = (x, z), written into out.
function turretMatrix(a, P, out) {
  const c = Math.cos(a);
  const s = Math.sin(a);
  mIdent(out);
  out[0] = c;
  out[2] = -s;
  out[8] = s;
  out[10] = c;
  out[12] = P[0] - (c * P[0] + s * P[1]);
  out[14] = P[1] - (-s * P[0] + c * P[1]);
  return out;
}
