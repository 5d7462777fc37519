// Objective turret demo: the assembled nosepiece turns one 90° detent per step with a spring-
// back, the objective in the light path glows, and the status line names its magnification.

const TUR_STEP = Math.PI / 2;
const TUR_DUR = 850;
const AUTO_GAP = 2600;
const STEP_LOCK = 0.9 * TUR_DUR;
const OBJ_MAGS = ['4×', '10×', '40×', '100×'];
const HIGHLIGHT = new Float32Array([0.34, 0.15, 0.03]);
const AXIS_LINE_COLOR = new Float32Array([1.0, 0.42, 0.21, 0.38]);

let OBJ_AXIS = null;
let turAngle = 0;
let turFrom = 0;
let turTo = 0;
let turT0 = -1;
let stepIdx = 0;
let lastStepAt = performance.now();
let autoDemo = true;
let ACTIVE_NODE = TURRET_NODES.reference;
const TUR_M = mIdent();
// Per node: TUR_M · world(node) for the turret group, rebuilt every frame into fixed arrays.
const turWorld = [];

let modelJson = null;
let modelWorld = null;

function setAutoDemo(on) {
  autoDemo = on;
  document.getElementById('bAuto').classList.toggle('on', on);
}

function stepTurret(dir, now = performance.now()) {
  if (now - lastStepAt < STEP_LOCK) return;
  turFrom = turAngle;
  stepIdx += dir;
  turTo = stepIdx * TUR_STEP;
  turT0 = now;
  lastStepAt = now;
  const k = ((stepIdx % 4) + 4) % 4;
  ACTIVE_NODE = OBJ_AXIS.stations[k];
  document.getElementById('status').textContent = '物镜 ' + OBJ_MAGS[k] + ' · 第 ' + (k + 1) + '/4 档';
}

// Moves the turret to its place at `now`; returns the ms until it moves again (0 while it turns,
// Infinity when only a button can turn it).
function turretMotion(now) {
  if (turT0 >= 0) {
    const t = Math.min(1, (now - turT0) / TUR_DUR);
    turAngle = turFrom + (turTo - turFrom) * easeOutBack(t);
    if (t >= 1) {
      turT0 = -1;
      turAngle = turTo;
    }
  } else if (autoDemo && now - lastStepAt > AUTO_GAP) {
    stepTurret(1, now);
  }
  turretMatrix(turAngle, OBJ_AXIS.P, TUR_M);
  for (let i = 0; i < TURRET_GROUP.length; i++) {
    const n = TURRET_GROUP[i];
    mMul(TUR_M, modelWorld[n], turWorld[n]);
  }
  if (turT0 >= 0) return 0;
  return autoDemo ? Math.max(1, AUTO_GAP - (now - lastStepAt) + 1) : Infinity;
}

// Optical-axis line from the stage top up into the drum: static buffer, own program.
function createAxisLine(gl, from, to) {
  const prog = compile(gl, SHADERS['line.vert'], SHADERS['line.frag']);
  const U = uniformsOf(gl, prog, ['uProj', 'uView', 'uLineColor']);
  const vao = gl.createVertexArray();
  gl.bindVertexArray(vao);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([...from, ...to]), gl.STATIC_DRAW);
  const aPos = gl.getAttribLocation(prog, 'aPos');
  gl.enableVertexAttribArray(aPos);
  gl.vertexAttribPointer(aPos, 3, gl.FLOAT, false, 0, 0);
  gl.bindVertexArray(null);
  return function drawAxisLine(proj, view) {
    gl.useProgram(prog);
    gl.uniformMatrix4fv(U.uProj, false, proj);
    gl.uniformMatrix4fv(U.uView, false, view);
    gl.uniform4fv(U.uLineColor, AXIS_LINE_COLOR);
    gl.enable(gl.DEPTH_TEST);
    gl.enable(gl.BLEND);
    gl.bindVertexArray(vao);
    gl.drawArrays(gl.LINES, 0, 2);
  };
}

let drawAxisLine = null;
// Home distance in model radii.
const HOME_DIST_R = 0.8;

startViewer({
  // A close-up of the nosepiece: drum and objectives are the subject of the home view.
  home: { yaw: 3.14, pitch: 0.16, distR: HOME_DIST_R },
  near: (dist, radius) => Math.max(0.05 * radius, dist - 1.2 * radius),
  assemble(json, world) {
    modelJson = json;
    modelWorld = world;
    OBJ_AXIS = assembleTurret(json, world);
    for (const n of TURRET_GROUP) turWorld[n] = new Float32Array(world[n]);
  },
  // The centre of the drum and its objectives together.
  orbit() {
    const boxes = [TURRET_NODES.drum, ...TURRET_NODES.objectives].map((n) => nodeBB(modelJson, modelWorld, n));
    return [0, 1, 2].map((i) => (Math.min(...boxes.map((b) => b.min[i])) + Math.max(...boxes.map((b) => b.max[i]))) / 2);
  },
  look: {
    ownDraw: (item) => TURRET_GROUP.includes(item.node),
    modelOf: (d) => turWorld[d.node],
    emissiveOf: (d) => (d.node === ACTIVE_NODE ? HIGHLIGHT : null),
  },
  start(gl) {
    const { A, stageTop } = OBJ_AXIS;
    const top = nodeBB(modelJson, modelWorld, TURRET_NODES.drum).min[1] + AXIS_LINE_INSET;
    drawAxisLine = createAxisLine(gl, [A[0], stageTop, A[1]], [A[0], top, A[1]]);
  },
  motion: (dt, now) => turretMotion(now),
  // The demo's clock stands still while the document is held off screen.
  resume(heldMs) {
    lastStepAt += heldMs;
    if (turT0 >= 0) turT0 += heldMs;
  },
  extras: (proj, view) => drawAxisLine(proj, view),
  autoOff: () => setAutoDemo(false),
  install() {
    document.getElementById('bAuto').addEventListener('click', () => {
      setAutoDemo(!autoDemo);
      lastStepAt = performance.now();
    });
    document.getElementById('bNext').addEventListener('click', () => stepTurret(1));
    document.getElementById('bPrev').addEventListener('click', () => stepTurret(-1));
  },
});
