// The teaching microscope, built part by part. Body frame: y up, the front (the user's side)
// towards +x, the user's left towards +z, the optical axis on x = z = 0, the base's underside at
// y = 0. The node list order is fixed: the turret demo addresses the stage plate (11), the
// nosepiece cap (24), the drum (32) and the four objectives (33–36) by index.

import {
  arc,
  extrude,
  gearOutline,
  lathe,
  loft,
  mergeMeshes,
  normalize,
  offsetOutline,
  planarFrames,
  plate,
  roundedBox,
  roundedRectCore,
  sweep,
  transformMesh,
} from './geometry.js';

// Where the body root sits in the scene; children are placed in the body frame.
const BODY_T = [2.5, -9.6, 3.0];

// ---- small rotation helpers (quaternions x, y, z, w) ----

function qAxis(axis, deg) {
  const a = normalize(axis);
  const h = (deg * Math.PI) / 360;
  const s = Math.sin(h);
  return [a[0] * s, a[1] * s, a[2] * s, Math.cos(h)];
}

// Column-major rotation matrix of a quaternion, plus translation.
function matOf(q, t = [0, 0, 0]) {
  const [x, y, z, w] = q;
  return [
    1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
    t[0], t[1], t[2], 1,
  ];
}

const AXIS_TO_Z = qAxis([1, 0, 0], 90); // local +y → body +z (the user's left)
const AXIS_TO_NEG_Z = qAxis([1, 0, 0], -90); // local +y → body −z
const AXIS_TO_X = qAxis([0, 0, 1], -90); // local +y → body +x (towards the user)
const EYE_TILT = 40; // binocular tubes lean this many degrees towards the user

// ---- part shapes (local frames, y along each part's own axis) ----

function baseShape(hx, hz, rc) {
  const core = roundedRectCore(hx - rc, hz - rc, 8);
  const shell = loft(core, [
    [0, 0.26],
    [rc - 0.12, 0.26],
    [rc + 0.04, 0.34],
    [rc + 0.02, 0.9],
    [rc - 0.04, 1.22],
    ...arc(rc - 0.5, 1.22, 0.46, 0.12, 0.5 * Math.PI, 6),
    [0, 1.68],
  ]);
  const band = loft(core, [
    [0, 0.02],
    [rc - 0.2, 0.02],
    [rc - 0.12, 0.08],
    [rc - 0.12, 0.3],
    [0, 0.3],
  ]);
  return { shell, band };
}

// Objective of tube length L: barrel from the tip (y = −L) to the thread's top (y = 0).
function objectiveShapes(L, tipR) {
  const nose = 0.3 * L;
  const barrel = lathe(
    [
      [0, -L],
      [tipR - 0.03, -L],
      [tipR, -L + 0.03],
      [tipR + 0.015, -L + nose],
      [0.2, -L + nose + 0.05],
      [0.245, -L + nose + 0.1],
      [0.255, -0.34],
      [0.275, -0.31],
      [0.275, -0.16],
      [0.2, -0.13],
      [0.2, 0],
      [0, 0],
    ],
    40,
  );
  const ring = lathe(
    [
      [0.23, -0.3 - 0.1],
      [0.265, -0.3 - 0.1],
      [0.265, -0.3 - 0.02],
      [0.23, -0.3 - 0.02],
    ],
    40,
  );
  const lens = lathe(
    [
      [0, -L - 0.006],
      [tipR - 0.045, -L - 0.004],
      [tipR - 0.045, -L + 0.002],
      [0, -L + 0.002],
    ],
    24,
  );
  return { barrel, ring, lens };
}

// Knurled focus knob along local +y: grip band plus a chamfered outer face.
function knobShape(r, width, teeth) {
  const grip = extrude(gearOutline(r - 0.05, r, teeth), 0.04, width - 0.04);
  const faces = lathe(
    [
      [0, 0],
      [r - 0.06, 0],
      [r - 0.06, width],
      [r - 0.2, width + 0.06],
      [0, width + 0.08],
    ],
    teeth,
  );
  return mergeMeshes(grip, faces);
}

function cylinderY(r, y0, y1, seg = 32) {
  return lathe(
    [
      [0, y0],
      [r, y0],
      [r, y1],
      [0, y1],
    ],
    seg,
  );
}

function armShape() {
  const spine = [
    [-5.05, 0.9],
    [-5.1, 2.6],
    [-5.05, 4.4],
    [-4.9, 6.2],
    [-4.62, 8.0],
    [-4.2, 9.7],
    [-3.7, 11.1],
    [-3.2, 12.2],
    [-2.9, 12.7],
  ];
  const scales = [1.08, 1.04, 1, 0.96, 0.92, 0.88, 0.86, 0.85, 0.85];
  const section = offsetOutline(roundedRectCore(0.55, 0.75, 6), 0.45);
  return sweep(section, planarFrames(spine, scales));
}

function clipSpringShape() {
  // A flat spring strip running from its post towards the slide and bending down onto it.
  const path = [
    [0, 0.3],
    [0.35, 0.3],
    [0.9, 0.24],
    [1.3, 0.1],
    [1.45, 0.08],
    [1.6, 0.11],
  ];
  const section = offsetOutline(roundedRectCore(0.008, 0.11, 3), 0.012);
  return sweep(section, planarFrames(path));
}

function powerCordShape() {
  const path = [];
  for (let i = 0; i <= 10; i++) {
    const t = i / 10;
    path.push([-1.6 * t, -0.8 * t * t, 0]);
  }
  return sweep(offsetOutline(roundedRectCore(0, 0, 4), 0.09), planarFrames(path));
}

// ---- the part list ----

function buildParts() {
  const parts = [];
  const add = (name, prims, opt = {}) => {
    parts.push({ name, prims, ...opt });
    return parts.length - 1;
  };
  const p = (geom, mat, extra = {}) => ({ geom, mat, ...extra });

  const { shell, band } = baseShape(5.6, 4.3, 1.5);
  const body = add('body', [p(shell, 'glossywhite'), p(band, 'glossydarkgrey')], { t: [BODY_T[0] - 1.7, BODY_T[1], BODY_T[2]], root: true });
  const at = (x, y, z) => [x + 1.7, y, z]; // body-frame point → child translation under the base

  // 1–4 rubber feet (one shared mesh)
  const foot = lathe([[0, -0.12], [0.38, -0.12], [0.42, -0.06], [0.42, 0.04], [0, 0.04]], 24);
  for (const [x, z] of [[2.6, 3.1], [2.6, -3.1], [-6.0, 3.1], [-6.0, -3.1]]) {
    add('foot', [p(foot, 'glossyblack')], { t: at(x, 0, z), share: 'foot' });
  }
  // 5–7 lamp housing, lamp window and field diaphragm ring
  add('lamp_housing', [p(lathe([[0, 1.6], [1.1, 1.6], [1.1, 1.86], [1.0, 2.0], [0.82, 2.03], [0.76, 1.96], [0.76, 1.9], [0, 1.9]], 56), 'glossydarkgrey')], { t: at(0, 0, 0) });
  add('lamp_window', [p(lathe([[0, 1.9], [0.76, 1.9], [0.76, 1.94], [0.45, 1.975], [0, 1.985]], 48), 'emission')], { t: at(0, 0, 0) });
  add('field_diaphragm_ring', [p(extrude(gearOutline(1.13, 1.18, 48), 1.66, 1.82), 'glossyblack')], { t: at(0, 0, 0) });
  // 8–10 power button with its bezel, dimmer wheel on the left flank
  add('power_button', [p(lathe([[0, 0], [0.26, 0], [0.26, 0.1], [0.22, 0.14], [0, 0.15]], 32), 'button')], { t: at(2.7, 1.66, -2.9) });
  add('power_bezel', [p(lathe([[0.26, 0], [0.4, 0], [0.4, 0.06], [0.34, 0.09], [0.27, 0.09]], 32), 'plastic')], { t: at(2.7, 1.64, -2.9) });
  add('dimmer_wheel', [p(mergeMeshes(extrude(gearOutline(0.5, 0.56, 30), -0.16, 0.16), cylinderY(0.2, 0.16, 0.2, 24)), 'button')], { t: at(-3.4, 0.95, 4.22), r: AXIS_TO_Z });

  // 11 stage plate (plate first: the assembly reads its first primitive) with the aperture ring
  add('stage_plate', [p(roundedBox(3.2, 0.175, 3.2, 0.35, 0.07), 'glossydarkgrey'), p(lathe([[0.3, 0.176], [0.52, 0.176], [0.52, 0.182], [0.3, 0.182]], 40), 'glossyblack')], { t: at(0, 8.025, 0) });

  // 12–19 arm, focus housing, tension rings, coarse and fine knobs (coaxial, both flanks)
  add('arm', [p(armShape(), 'glossywhite')], { t: at(0, 0, 0) });
  add('focus_housing', [p(roundedBox(1.25, 1.05, 1.32, 0.45, 0.2), 'glossywhite')], { t: at(-4.85, 4.6, 0) });
  const tension = lathe([[0, 0], [0.62, 0], [0.62, 0.12], [0.5, 0.16], [0, 0.16]], 40);
  add('tension_ring', [p(tension, 'glossydarkgrey')], { t: at(-4.85, 4.6, 1.28), r: AXIS_TO_Z, share: 'tension' });
  add('tension_ring', [p(tension, 'glossydarkgrey')], { t: at(-4.85, 4.6, -1.28), r: AXIS_TO_NEG_Z, share: 'tension' });
  const coarse = knobShape(1.18, 0.46, 44);
  add('coarse_knob', [p(coarse, 'glossyblack')], { t: at(-4.85, 4.6, 1.42), r: AXIS_TO_Z, share: 'coarse' });
  add('coarse_knob', [p(coarse, 'glossyblack')], { t: at(-4.85, 4.6, -1.42), r: AXIS_TO_NEG_Z, share: 'coarse' });
  const fine = mergeMeshes(cylinderY(0.22, 0, 0.3, 24), transformMesh(knobShape(0.62, 0.34, 28), matOf([0, 0, 0, 1], [0, 0.3, 0])));
  add('fine_knob', [p(fine, 'glossyblack')], { t: at(-4.85, 4.6, 1.96), r: AXIS_TO_Z, share: 'fine' });
  add('fine_knob', [p(fine, 'glossyblack')], { t: at(-4.85, 4.6, -1.96), r: AXIS_TO_NEG_Z, share: 'fine' });

  // 20–23 stage bracket, limb (the horizontal beam at the top), dovetail ring, head body
  add('stage_bracket', [p(roundedBox(0.8, 0.42, 1.5, 0.3, 0.12), 'glossywhite')], { t: at(-3.75, 7.5, 0) });
  add('limb', [p(roundedBox(2.35, 0.62, 1.3, 0.62, 0.3), 'glossywhite')], { t: at(-1.55, 12.58, 0) });
  add('dovetail', [p(lathe([[0, 0], [1.15, 0], [1.15, 0.2], [1.08, 0.26], [0, 0.26]], 56), 'Material.003')], { t: at(-1.1, 13.18, 0) });
  const headCore = roundedRectCore(1.2, 0.6, 8);
  add('head_body', [p(loft(headCore, [[0, 0], [0.64, 0], [0.66, 0.9], [0.6, 1.2], ...arc(0.25, 1.2, 0.35, 0.15, 0.5 * Math.PI, 5), [0, 1.55]]), 'glossywhite')], { t: at(-1.35, 13.42, 0) });

  // 24 nosepiece cap (as built, a little off the drum's centre)
  add('nosepiece_cap', [p(lathe([[0, 0], [0.66, 0], [0.66, 0.06], [0.56, 0.16], [0.56, 0.56], [0, 0.56]], 48), 'glossywhite')], { t: at(-0.38, 11.42, -0.06) });

  // 25–30 binocular housing, eye tubes, eyepieces (children of the tubes), diopter ring
  add('binocular_housing', [p(roundedBox(0.72, 0.5, 1.72, 0.45, 0.2), 'glossywhite')], { t: at(0.45, 14.75, 0), r: qAxis([0, 0, 1], -EYE_TILT) });
  const tubeBase = (z) => at(0.62, 15.0, z);
  const eyeTube = lathe([[0, 0], [0.36, 0], [0.36, 1.5], [0.32, 1.56], [0, 1.56]], 40);
  const eyeTilt = qAxis([0, 0, 1], -EYE_TILT);
  const leftTube = add('eyetube', [p(eyeTube, 'glossywhite')], { t: tubeBase(1.18), r: eyeTilt, share: 'eyetube' });
  const rightTube = add('eyetube', [p(eyeTube, 'glossywhite')], { t: tubeBase(-1.18), r: eyeTilt, share: 'eyetube' });
  const eyepiece = [
    p(lathe([[0, 0], [0.3, 0], [0.3, 0.26], [0.4, 0.32], [0.42, 0.42], [0.42, 0.96], [0.39, 1.02], [0.33, 1.04], [0.3, 1.0], [0.3, 0.95]], 40), 'glossyblack'),
    p(lathe([[0, 0.95], [0.3, 0.95], [0.3, 0.965], [0.2, 0.975], [0, 0.98]], 32), 'glass'),
  ];
  const leftEyepiece = add('eyepiece', eyepiece, { t: [0, 1.5, 0], parent: leftTube, share: 'eyepiece' });
  const rightEyepiece = add('eyepiece', eyepiece, { t: [0, 1.5, 0], parent: rightTube, share: 'eyepiece' });
  add('diopter_ring', [p(extrude(gearOutline(0.37, 0.41, 36), 1.05, 1.3), 'glossydarkgrey')], { parent: leftTube });

  // 31 camera (trinocular) port
  add('camera_port', [p(lathe([[0, 0], [0.62, 0], [0.62, 0.2], [0.5, 0.28], [0.46, 0.32], [0.46, 1.7], [0, 1.7]], 48), 'glossywhite')], { t: at(-1.75, 14.9, 0) });

  // 32 nosepiece drum (as built, behind and beside the optical axis) with its knurled rim
  const drumC = [-0.45, 10.5, 0.12];
  add('nosepiece_drum', [
    p(lathe([[0, 0], [0.98, 0], [1.1, 0.05], [1.16, 0.15], [1.16, 0.34], [1.1, 0.42], [0.95, 0.6], [0.72, 0.77], [0.42, 0.88], [0, 0.92]], 64), 'glossyblack'),
    p(extrude(gearOutline(1.15, 1.2, 48), 0.14, 0.36), 'glossyblack'),
  ], { t: at(...drumC) });

  // 33–36 objectives: 40×, 10×, 100×, 4×, hanging at their own tilts below the drum, not mounted
  const objectives = [
    { name: 'objective_40x', L: 1.32, tipR: 0.13, ring: 'Material.002', az: -90, tilt: 19, gap: 0.05 },
    { name: 'objective_10x', L: 1.18, tipR: 0.15, ring: 'yellow', az: 90, tilt: 17, gap: 0.08 },
    { name: 'objective_100x', L: 1.46, tipR: 0.1, ring: 'white', az: 180, tilt: 21, gap: 0.04 },
    { name: 'objective_4x', L: 1.0, tipR: 0.18, ring: 'red', az: 0, tilt: 5, gap: 0.06 },
  ];
  for (const o of objectives) {
    const s = objectiveShapes(o.L, o.tipR);
    const a = (o.az * Math.PI) / 180;
    const radial = [Math.cos(a), 0, Math.sin(a)];
    const tiltAxis = [-radial[2], 0, radial[0]]; // radial × y: the tip swings outwards
    add(o.name, [p(s.barrel, 'Material.001'), p(s.ring, o.ring), p(s.lens, 'glass.002')], {
      t: at(drumC[0] + 0.62 * radial[0], drumC[1] - o.gap, drumC[2] + 0.62 * radial[2]),
      r: qAxis(tiltAxis, o.tilt),
    });
  }

  // 37–39 camera adapter, camera body, its label
  add('camera_adapter', [p(lathe([[0, 0], [0.5, 0], [0.5, 0.4], [0.42, 0.46], [0.42, 0.62], [0, 0.62]], 40), 'glossyblack')], { t: at(-1.75, 16.6, 0) });
  add('camera_box', [p(roundedBox(0.78, 0.62, 0.78, 0.22, 0.12), 'smallmicro_box')], { t: at(-1.75, 17.84, 0) });
  add('camera_label', [p(plate(0.32, 0.5), 'white', { uv: true })], { t: at(-0.96, 17.9, 0), r: AXIS_TO_X });

  // 40–44 condenser with its glass lens, holder, focus knob and iris lever
  add('condenser', [p(lathe([[0, 6.1], [0.55, 6.1], [0.72, 6.2], [0.86, 6.36], [0.86, 7.38], [0.76, 7.5], [0.6, 7.56], [0, 7.56]], 56), 'glossyblack')], { t: at(0, 0, 0) });
  add('condenser_lens', [p(lathe([[0, 7.5], [0.52, 7.5], [0.5, 7.58], [0.36, 7.64], [0, 7.67]], 40), 'glass')], { t: at(0, 0, 0) });
  add('condenser_holder', [p(roundedBox(1.75, 0.17, 0.62, 0.3, 0.08), 'glossydarkgrey')], { t: at(-2.2, 6.7, 0) });
  add('condenser_knob', [p(mergeMeshes(cylinderY(0.09, 0, 0.35, 16), transformMesh(knobShape(0.3, 0.18, 20), matOf([0, 0, 0, 1], [0, 0.35, 0]))), 'glossyblack')], { t: at(-2.6, 6.7, 0.6), r: AXIS_TO_Z });
  add('iris_lever', [p(mergeMeshes(cylinderY(0.035, 0, 0.55, 12), lathe([[0, 0.5], [0.06, 0.52], [0.08, 0.6], [0.06, 0.68], [0, 0.7]], 16)), 'plastic')], { t: at(0.8, 6.75, -0.2), r: qAxis([0, 0, 1], -80) });

  // 45–50 specimen slide with cover glass, spring clips (posts and strips)
  add('slide', [p(roundedBox(0.68, 0.028, 2.1, 0.03, 0.01), 'glass.002')], { t: at(0, 8.228, 0) });
  add('cover_glass', [p(roundedBox(0.5, 0.006, 0.5, 0.02, 0.003), 'glass')], { t: at(0, 8.262, 0) });
  const post = lathe([[0, 0], [0.15, 0], [0.15, 0.3], [0.12, 0.36], [0, 0.37]], 24);
  add('clip_post', [p(post, 'plastic')], { t: at(-1.8, 8.2, 1.5), share: 'post' });
  add('clip_post', [p(post, 'plastic')], { t: at(-1.8, 8.2, -1.5), share: 'post' });
  const spring = clipSpringShape();
  add('clip_spring', [p(spring, 'Material.001')], { t: at(-1.8, 8.2, 1.5), share: 'spring' });
  add('clip_spring', [p(spring, 'Material.001')], { t: at(-1.8, 8.2, -1.5), share: 'spring' });

  // 51–57 X-Y mechanical stage: rail, carriage, slide-holder arm, drop-down coaxial knobs, scale
  add('xy_rail', [p(roundedBox(2.9, 0.1, 0.2, 0.08, 0.03), 'glossydarkgrey')], { t: at(-0.2, 8.3, -2.75) });
  add('xy_carriage', [p(roundedBox(0.55, 0.14, 0.34, 0.12, 0.04), 'Material.001')], { t: at(1.0, 8.34, -2.7) });
  const jawPath = [[0, 0, 0], [0, 0, 0.2], [-0.4, 0, 0.28], [-1.3, 0, 0.28]];
  const jawFrames = jawPath.map((o, i) => {
    const a = jawPath[Math.max(0, i - 1)];
    const b = jawPath[Math.min(jawPath.length - 1, i + 1)];
    const t = normalize([b[0] - a[0], 0, b[2] - a[2]]);
    return { o, u: [t[2], 0, -t[0]], v: [0, 1, 0] };
  });
  add('xy_holder_arm', [p(sweep(offsetOutline(roundedRectCore(0.05, 0.05, 3), 0.03), jawFrames), 'Material.001')], { t: at(0.95, 8.3, -2.4) });
  add('xy_knob_shaft', [p(cylinderY(0.08, -1.5, 0, 16), 'Material.001')], { t: at(1.9, 7.85, -3.5) });
  add('xy_knob_x', [p(knobShape(0.44, 0.3, 28), 'glossyblack')], { t: at(1.9, 7.05, -3.5) });
  add('xy_knob_y', [p(knobShape(0.32, 0.26, 24), 'glossyblack')], { t: at(1.9, 6.5, -3.5) });
  add('xy_scale', [p(plate(0.9, 0.06), 'white', { uv: true })], { t: at(-0.2, 8.405, -2.75) });

  // 58–61 labels (the base label has no normals and is lit as facing up) and an unpainted screw
  add('base_label', [p(plate(1.0, 0.42), 'white', { noNormals: true, uv: true })], { t: at(-3.0, 1.685, 2.4) });
  add('arm_label', [p(plate(0.4, 1.0), 'white', { uv: true })], { t: at(-4.38, 9.3, 1.08), r: AXIS_TO_Z });
  add('head_label', [p(plate(0.5, 0.2), 'white', { uv: true })], { t: at(-1.6, 14.2, 1.265), r: AXIS_TO_Z });
  add('bracket_screw', [p(lathe([[0, 0], [0.16, 0], [0.16, 0.06], [0.1, 0.1], [0, 0.11]], 20))], { t: at(-2.92, 7.5, 0.9), r: AXIS_TO_X });

  // 62–65 stage screws, 66–71 ventilation slots, 72–73 power socket and cord
  const screw = lathe([[0, 0], [0.1, 0], [0.1, 0.025], [0.07, 0.045], [0, 0.05]], 16);
  for (const [x, z] of [[2.75, 2.75], [2.75, -2.2], [-2.75, 2.75], [-2.75, -2.2]]) {
    add('stage_screw', [p(screw, 'Material.001')], { t: at(x, 8.2, z), share: 'screw' });
  }
  const slot = roundedBox(0.04, 0.09, 0.45, 0.03, 0.02);
  for (let i = 0; i < 6; i++) add('vent_slot', [p(slot, 'glossydarkgrey')], { t: at(-7.32, 0.95, -1.5 + 0.6 * i), share: 'slot' });
  add('power_socket', [p(roundedBox(0.06, 0.3, 0.42, 0.05, 0.02), 'glossydarkgrey')], { t: at(-7.3, 0.9, -2.8) });
  add('power_cord', [p(powerCordShape(), 'glossyblack')], { t: at(-7.34, 0.9, -2.8) });

  // 74–79 small controls and marks
  add('head_lock_screw', [p(knobShape(0.2, 0.2, 16), 'glossyblack')], { t: at(-1.1, 13.3, 1.15), r: AXIS_TO_Z });
  add('camera_port_collar', [p(extrude(gearOutline(0.5, 0.54, 32), 0, 0.18), 'glossyblack')], { t: at(-1.75, 16.35, 0) });
  const housingTop = [0.45 + 0.505 * Math.sin((EYE_TILT * Math.PI) / 180), 14.75 + 0.505 * Math.cos((EYE_TILT * Math.PI) / 180)];
  add('interpupillary_scale', [p(plate(0.12, 0.55), 'white', { uv: true })], { t: at(housingTop[0], housingTop[1], 0), r: eyeTilt });
  add('condenser_iris_ring', [p(extrude(gearOutline(0.88, 0.92, 40), 6.55, 6.78), 'glossydarkgrey')], { t: at(0, 0, 0) });
  add('focus_scale', [p(lathe([[0.62, 0], [0.9, 0], [0.9, 0.01], [0.62, 0.01]], 44), 'white')], { t: at(-4.85, 4.6, 1.965), r: AXIS_TO_Z });
  add('stage_lock_lever', [p(mergeMeshes(cylinderY(0.05, 0, 0.5, 12), lathe([[0, 0.45], [0.1, 0.47], [0.12, 0.55], [0.1, 0.63], [0, 0.66]], 16)), 'plastic')], { t: at(-4.1, 7.3, -1.5), r: AXIS_TO_NEG_Z });

  // 80–87 lamp lens, arm rack cover, limb screws, front trim, brightness scale, filter holder
  add('lamp_lens', [p(lathe([[0, 2.0], [0.7, 2.0], [0.55, 2.06], [0, 2.09]], 48), 'glass')], { t: at(0, 0, 0) });
  add('arm_rack_cover', [p(roundedBox(0.05, 1.4, 0.5, 0.04, 0.02), 'glossydarkgrey')], { t: at(-4.42, 7.4, 0) });
  for (const z of [1.31, -1.31]) {
    add('limb_screw', [p(screw, 'Material.001')], { t: at(-2.8, 12.58, z), r: z > 0 ? AXIS_TO_Z : AXIS_TO_NEG_Z, share: 'screw' });
  }
  add('front_trim', [p(roundedBox(0.04, 0.08, 2.6, 0.03, 0.02), 'glossydarkgrey')], { t: at(3.92, 0.8, 0) });
  add('brightness_scale', [p(plate(0.38, 0.08), 'white', { uv: true })], { t: at(-3.4, 1.45, 4.31), r: qAxis([1, 0, 0], 90) });
  add('filter_holder', [p(lathe([[0.4, 0], [0.95, 0], [0.95, 0.08], [0.4, 0.08]], 48), 'plastic')], { t: at(0, 6.0, 0) });

  // 88–99 more small parts: eye cups, interpupillary hinge, limb cover, knob caps, LED, feet rings
  const cup = lathe([[0.31, 0], [0.45, 0], [0.46, 0.18], [0.43, 0.2], [0.33, 0.2]], 40);
  add('eye_cup', [p(cup, 'glossyblack')], { t: [0, 1.04, 0], parent: leftEyepiece, share: 'cup' });
  add('eye_cup', [p(cup, 'glossyblack')], { t: [0, 1.04, 0], parent: rightEyepiece, share: 'cup' });
  const knobCap = lathe([[0, 0], [0.4, 0], [0.38, 0.03], [0, 0.05]], 28);
  add('knob_cap', [p(knobCap, 'Material.001')], { t: at(-4.85, 4.6, 2.68), r: AXIS_TO_Z, share: 'kcap' });
  add('knob_cap', [p(knobCap, 'Material.001')], { t: at(-4.85, 4.6, -2.68), r: AXIS_TO_NEG_Z, share: 'kcap' });
  add('power_led', [p(lathe([[0, 0], [0.07, 0], [0.07, 0.03], [0, 0.04]], 16), 'emission')], { t: at(2.7, 1.66, -2.3) });
  add('xy_knob_cap', [p(knobCap, 'Material.001')], { t: at(1.9, 6.42, -3.5), r: qAxis([1, 0, 0], 180), share: 'kcap' });
  add('condenser_mark', [p(plate(0.12, 0.04), 'white', { uv: true })], { t: at(0.87, 6.95, 0), r: AXIS_TO_X });
  add('stage_edge_mark', [p(plate(0.05, 0.5), 'white', { uv: true })], { t: at(3.205, 8.025, 0), r: AXIS_TO_X });
  add('camera_window', [p(lathe([[0, 0], [0.2, 0], [0.2, 0.02], [0, 0.02]], 24), 'glass.002')], { t: at(-1.75, 18.46, 0) });
  add('trinocular_switch', [p(mergeMeshes(cylinderY(0.05, 0, 0.45, 12), lathe([[0, 0.4], [0.1, 0.42], [0.12, 0.5], [0.1, 0.58], [0, 0.6]], 16)), 'plastic')], { t: at(-1.9, 14.3, -1.25), r: AXIS_TO_NEG_Z });

  for (const part of parts) if (!part.root && part.parent === undefined) part.parent = body;
  return parts;
}

// Studio roots beside the microscope: a backdrop and light planes, never drawn by the modules.
function studioRoots() {
  const quad = plate(0.5, 0.5);
  return [
    { name: 'backdrop', prims: [{ geom: quad, mat: 'Material.003' }], t: [0, -9.8, -30], s: [103, 1, 103], share: 'quad', root: true },
    { name: 'key_light', prims: [{ geom: quad, mat: 'emission' }], t: [14, 16, 14], r: qAxis([1, 0, 1], 140), s: [8, 1, 8], share: 'quad', root: true },
    { name: 'fill_light', prims: [{ geom: quad, mat: 'Material.002' }], t: [-16, 10, 6], r: qAxis([0, 0, 1], -120), s: [6, 1, 6], share: 'quad', root: true },
    { name: 'rim_light', prims: [{ geom: quad, mat: 'white' }], t: [-4, 14, -18], r: qAxis([1, 0, 0], 110), s: [10, 1, 4], share: 'quad', root: true },
    { name: 'floor_card', prims: [{ geom: quad, mat: 'plastic' }], t: [0, -9.75, 0], s: [40, 1, 40], share: 'quad', root: true },
  ];
}

export const MATERIAL_NAMES = [
  'glossywhite', 'glossyblack', 'glossydarkgrey', 'glass', 'glass.002', 'smallmicro_box', 'emission', 'button',
  'white', 'red', 'yellow', 'plastic', 'Material.001', 'Material.002', 'Material.003',
];

// The whole scene: nodes in index order (body root first, studio roots last) and the order of
// the scene's root list (a studio root comes first, so the body root is found by its count).
export function buildMicroscope() {
  const parts = [...buildParts(), ...studioRoots()];
  const roots = parts.flatMap((part, i) => (part.root ? [i] : []));
  const [body, ...studio] = roots;
  return { parts, sceneRoots: [studio[0], body, ...studio.slice(1)], materials: MATERIAL_NAMES };
}
