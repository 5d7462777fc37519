// Microscope viewer: the whole model turning about its centre, with presets and auto-rotation.

const AUTO_ROT_SPEED = 0.28; // rad/s: one turn in about 22.4 s
// The slow turn is drawn at about 30 frames/s (every other frame of a 60 Hz display) at the same
// speed, a step of about half a degree a frame: it halves what a machine without a graphics card
// spends on it.
const AUTO_ROT_FRAME_MS = 1000 / 30 - 4;
const FRONT_VIEW = { yaw: Math.PI / 2, pitch: 0.1 };
const TOP_PITCH = 1.15;

// Share of the canvas height and width the model may fill in 正视, leaving a margin all round.
const FRONT_FILL = 0.86;

let autoRot = true;

// Distance at which the whole model, seen from the front (along −x), fits into FRONT_FILL of the
// canvas: its height and its depth (z, across the screen) measured at its near face.
function frontFitDistance() {
  const c = document.getElementById('gl');
  const aspect = c.clientWidth / Math.max(1, c.clientHeight);
  const size = [0, 1, 2].map((i) => SCENE.bbMax[i] - SCENE.bbMin[i]);
  const half = Math.max(size[1] / 2, size[2] / 2 / aspect);
  return half / (FRONT_FILL * Math.tan(FOVY / 2)) + size[0] / 2;
}

function setAutoRot(on) {
  autoRot = on;
  document.getElementById('bAuto').classList.toggle('on', on);
}

startViewer({
  home: { yaw: -0.62, pitch: 0.3, distR: 3.8 },
  near: (dist, radius) => Math.max(0.01, dist - 2 * radius),
  orbit: (scene) => scene.center,
  motionFrameMs: AUTO_ROT_FRAME_MS,
  motion(dt) {
    if (!autoRot || dragging) return Infinity;
    cam.yaw += AUTO_ROT_SPEED * dt;
    return 0;
  },
  autoOff: () => setAutoRot(false),
  install() {
    document.getElementById('bAuto').addEventListener('click', () => setAutoRot(!autoRot));
    // 正视 keeps the zoom unless the model would not fit: then it steps back until it does.
    document.getElementById('bFront').addEventListener('click', () => {
      cam.yaw = FRONT_VIEW.yaw;
      cam.pitch = FRONT_VIEW.pitch;
      cam.dist = Math.min(distMax, Math.max(cam.dist, frontFitDistance()));
    });
    document.getElementById('bTop').addEventListener('click', () => {
      cam.yaw = HOME.yaw;
      cam.pitch = TOP_PITCH;
    });
  },
});
