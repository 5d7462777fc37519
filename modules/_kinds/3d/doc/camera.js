// Orbit camera: state, limits, the `pose` query, mouse / wheel / touch input and the two
// matrix builders. The eye circles the orbit centre (cam.tx, ty, tz) and aims at the model's
// centre.

const PITCH_MIN = -0.25;
const PITCH_MAX = 1.35;
const DRAG_RAD_PER_PX = 0.008;
const WHEEL_ZOOM = 0.0012;

const cam = { yaw: 0, pitch: 0, dist: 1, tx: 0, ty: 0, tz: 0 };
let HOME = { yaw: 0, pitch: 0, dist: 1 };
let distMin = 1;
let distMax = 1;

// Active pointers by id with their last client position; pinch reference distance (0 = none).
const pointers = new Map();
let pinchD = 0;
let dragging = false;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const clampPitch = (p) => clamp(p, PITCH_MIN, PITCH_MAX);
const clampDist = (d) => clamp(d, distMin, distMax);

// Sets the home pose, the orbit centre and the zoom limits for a model of the given radius,
// and puts the camera at home. A home closer than the usual limit (a close-up of one part) is
// the nearest zoom, so the first wheel turn does not jump.
function initCamera(home, orbit, radius) {
  HOME = home;
  cam.tx = orbit[0];
  cam.ty = orbit[1];
  cam.tz = orbit[2];
  distMin = Math.min(1.1 * radius, home.dist);
  distMax = 8 * radius;
  resetView();
}

function resetView() {
  cam.yaw = HOME.yaw;
  cam.pitch = HOME.pitch;
  cam.dist = HOME.dist;
}

// Parses a `pose` value "yaw,pitch[,dist]"; null unless the first two parts are finite numbers.
function parsePose(value) {
  if (typeof value !== 'string') return null;
  const parts = value.split(',').map((s) => (s.trim() === '' ? NaN : Number(s)));
  if (parts.length < 2 || !Number.isFinite(parts[0]) || !Number.isFinite(parts[1])) return null;
  return { yaw: parts[0], pitch: parts[1], dist: Number.isFinite(parts[2]) ? parts[2] : undefined };
}

// Applies the page's `pose` query to the camera; true when a pose was applied.
function applyPoseQuery(search) {
  let pose = null;
  try {
    pose = parsePose(new URLSearchParams(search).get('pose'));
  } catch {
    return false;
  }
  if (!pose) return false;
  cam.yaw = pose.yaw;
  cam.pitch = clampPitch(pose.pitch);
  if (pose.dist !== undefined) cam.dist = clampDist(pose.dist);
  return true;
}

// Eye position, written into out.
function eyeOf(out = [0, 0, 0]) {
  const cp = Math.cos(cam.pitch);
  out[0] = cam.tx + cam.dist * cp * Math.sin(cam.yaw);
  out[1] = cam.ty + cam.dist * Math.sin(cam.pitch);
  out[2] = cam.tz + cam.dist * cp * Math.cos(cam.yaw);
  return out;
}

// Right-handed perspective projection, clip depth −1…1 (fovy in radians).
function mPersp(fovy, aspect, near, far, out = new Float32Array(16)) {
  const f = 1 / Math.tan(fovy / 2);
  const nf = 1 / (near - far);
  out.fill(0);
  out[0] = f / aspect;
  out[5] = f;
  out[10] = (far + near) * nf;
  out[11] = -1;
  out[14] = 2 * far * near * nf;
  return out;
}

// View matrix with rows x, y, z: z = normalize(eye − target), x = normalize(up × z), y = z × x.
function mLookAt(eye, target, up, out = new Float32Array(16)) {
  let zx = eye[0] - target[0];
  let zy = eye[1] - target[1];
  let zz = eye[2] - target[2];
  const zl = Math.hypot(zx, zy, zz) || 1;
  zx /= zl;
  zy /= zl;
  zz /= zl;
  let xx = up[1] * zz - up[2] * zy;
  let xy = up[2] * zx - up[0] * zz;
  let xz = up[0] * zy - up[1] * zx;
  const xl = Math.hypot(xx, xy, xz) || 1;
  xx /= xl;
  xy /= xl;
  xz /= xl;
  const yx = zy * xz - zz * xy;
  const yy = zz * xx - zx * xz;
  const yz = zx * xy - zy * xx;
  out[0] = xx;
  out[4] = xy;
  out[8] = xz;
  out[1] = yx;
  out[5] = yy;
  out[9] = yz;
  out[2] = zx;
  out[6] = zy;
  out[10] = zz;
  out[3] = out[7] = out[11] = 0;
  out[12] = -(xx * eye[0] + xy * eye[1] + xz * eye[2]);
  out[13] = -(yx * eye[0] + yy * eye[1] + yz * eye[2]);
  out[14] = -(zx * eye[0] + zy * eye[1] + zz * eye[2]);
  out[15] = 1;
  return out;
}

function pinchDistance() {
  const [a, b] = pointers.values();
  return Math.hypot(a.x - b.x, a.y - b.y);
}

// Drag to orbit, wheel or two-finger pinch to zoom, double-click to go home.
function installOrbitInput(canvas) {
  canvas.addEventListener('pointerdown', (e) => {
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch {
      // the pointer is already gone; tracking it without capture is harmless
    }
    pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    if (pointers.size === 2) pinchD = pinchDistance();
    dragging = true;
    canvas.classList.add('grabbing');
  });
  canvas.addEventListener('pointermove', (e) => {
    const p = pointers.get(e.pointerId);
    if (!p) return;
    const dx = e.clientX - p.x;
    const dy = e.clientY - p.y;
    p.x = e.clientX;
    p.y = e.clientY;
    if (pointers.size === 1) {
      cam.yaw -= DRAG_RAD_PER_PX * dx;
      cam.pitch = clampPitch(cam.pitch + DRAG_RAD_PER_PX * dy);
    } else if (pointers.size === 2) {
      const d = pinchDistance();
      if (pinchD > 0 && d > 0) cam.dist = clampDist((cam.dist * pinchD) / d);
      pinchD = d;
    }
  });
  const release = (e) => {
    pointers.delete(e.pointerId);
    dragging = pointers.size > 0;
    pinchD = 0;
    if (!dragging) canvas.classList.remove('grabbing');
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      cam.dist = clampDist(cam.dist * Math.exp(WHEEL_ZOOM * e.deltaY));
    },
    { passive: false },
  );
  canvas.addEventListener('dblclick', resetView);
}
