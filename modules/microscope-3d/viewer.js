// Microscope viewer: the whole model turning about its centre, with presets and auto-rotation.

const AUTO_ROT_SPEED = 0.28; // rad/s: one turn in about 22.4 s
const FRONT_VIEW = { yaw: Math.PI / 2, pitch: 0.1 };
const TOP_PITCH = 1.15;

let autoRot = true;

function setAutoRot(on) {
  autoRot = on;
  document.getElementById('bAuto').classList.toggle('on', on);
}

startViewer({
  home: { yaw: -0.62, pitch: 0.3, distR: 3.8 },
  near: (dist, radius) => Math.max(0.01, dist - 2 * radius),
  orbit: (scene) => scene.center,
  motion(dt) {
    if (autoRot && !dragging) cam.yaw += AUTO_ROT_SPEED * dt;
  },
  autoOff: () => setAutoRot(false),
  install() {
    document.getElementById('bAuto').addEventListener('click', () => setAutoRot(!autoRot));
    document.getElementById('bFront').addEventListener('click', () => {
      cam.yaw = FRONT_VIEW.yaw;
      cam.pitch = FRONT_VIEW.pitch;
    });
    document.getElementById('bTop').addEventListener('click', () => {
      cam.yaw = HOME.yaw;
      cam.pitch = TOP_PITCH;
    });
  },
});
