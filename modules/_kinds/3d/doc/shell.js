// Viewer shell: start-up, canvas sizing, the two-driver render loop and full screen. A module
// calls startViewer(mod) with its parameters and hooks:
//   home {yaw, pitch, distR}, near(dist, radius), orbit(scene) → point,
//   assemble(json, world) before the draw list is collected, motion(dt, now) every frame
//   (returns the ms until it next changes the picture: 0 while it animates, Infinity when it
//   waits for input), motionFrameMs the least time between two frames of the module's own motion
//   (a slow turn needs no 60 frames/s; input is drawn at every frame),
//   look {ownDraw, modelOf, emissiveOf} for the renderer, start(gl, scene) once the renderer exists,
//   extras(proj, view) after the glass pass, autoOff() when a `pose` freezes the view,
//   resume(heldMs) when drawing goes on after the document was held off screen for heldMs,
//   install() to wire the module's own buttons.

const FOVY = (35 * Math.PI) / 180;
const UP = [0, 1, 0];
const TIMER_MS = 50;
const TIMER_MIN_GAP_MS = 12;
const MAX_PIXEL_RATIO = 2;
// While the picture moves, the drawing buffer holds at most this many pixels and the page scales
// it up (about a 1280 × 720 frame): on a software renderer a frame costs by its pixels, and a
// full-screen frame has more than twice as many. REFINE_MS after the last change the still
// picture is drawn once more at the full resolution.
const MOVING_PIXELS = 1280 * 720;
const REFINE_MS = 120;

// The collected scene (draw items, bounds, centre, radius), kept for inspection from outside.
let SCENE = null;

// Shows `text` in place of the canvas.
function showNotice(canvas, text) {
  const msg = document.createElement('p');
  msg.className = 'nogl';
  msg.textContent = text;
  canvas.replaceWith(msg);
}

// The viewer starts once the embedded model is inflated.
function startViewer(mod) {
  const canvas = document.getElementById('gl');
  // A picture asked for (a lesson's slides) is drawn on demand once the model shows: the canvas
  // keeps no frame after it has been shown.
  let pictureFrom;
  LFFrame.pictureSource(new Promise((resolve) => (pictureFrom = resolve)));
  inflateB64(GLB_DEFLATED).then(
    (glb) => showModel(mod, canvas, parseGlb(glb), pictureFrom),
    () => {
      pictureFrom(null);
      showNotice(canvas, '无法读取内嵌的 3D 模型数据，无法显示 3D 模型。');
    },
  );
}

function showModel(mod, canvas, gltf, pictureFrom) {
  const accRead = accessorReader(gltf);
  const world = evalWorld(gltf.json);
  if (mod.assemble) mod.assemble(gltf.json, world);
  const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
  SCENE = scene;

  // The frame is drawn offscreen and antialiased on its way to the canvas (antialias.js), so
  // the canvas itself needs neither multisampling nor depth.
  const gl = canvas.getContext('webgl2', { antialias: false, depth: false, alpha: true, premultipliedAlpha: false });
  if (!gl) {
    pictureFrom(null);
    showNotice(canvas, '当前环境不支持 WebGL2，无法显示 3D 模型。');
    return;
  }
  const renderer = createRenderer(gl, scene, world, accRead, mod.look);
  const aa = createAntialias(gl, antialiasModeFor(gl), { warmUp: true });
  if (mod.start) mod.start(gl, scene);

  const { radius } = scene;
  initCamera({ yaw: mod.home.yaw, pitch: mod.home.pitch, dist: mod.home.distR * radius }, mod.orbit(scene), radius);
  if (applyPoseQuery(location.search) && mod.autoOff) mod.autoOff();
  installOrbitInput(canvas);

  const stage = document.getElementById('stage');
  const wrap = document.getElementById('wrap');

  // The full-resolution drawing-buffer size; the buffer itself is smaller while it moves.
  const full = { w: 1, h: 1 };
  function resize() {
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    full.w = Math.round(Math.max(1, canvas.clientWidth) * ratio);
    full.h = Math.round(Math.max(1, canvas.clientHeight) * ratio);
    invalidate();
  }
  // Sizes the drawing buffer for a moving or a still picture; true when it is below full size.
  function sizeBuffer(moving) {
    const scale = moving ? Math.min(1, Math.sqrt(MOVING_PIXELS / (full.w * full.h))) : 1;
    const w = Math.max(1, Math.round(full.w * scale));
    const h = Math.max(1, Math.round(full.h * scale));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    return scale < 1;
  }

  const eye = new Float32Array(3);
  const target = new Float32Array(3);
  const view = new Float32Array(16);
  const proj = new Float32Array(16);
  // The motion's clock, and when the loop last ran (drawn or skipped).
  let last = performance.now();
  let lastTick = last;
  let rafPending = false;
  let lastAnimationFrame = 0;
  // While the presenter holds this document loaded ahead in a frame nobody sees, nothing is
  // drawn: the canvas keeps its last frame, and the module on screen keeps the machine.
  let held = false;
  let heldAt = 0;
  // Frames are drawn on demand: when the camera or the canvas changed since the last drawn
  // frame, while the module animates and the antialiasing warms up, and once after each of
  // these. At rest nothing is drawn and no frame is asked for; input, a resize, a message or the
  // module's own next change wakes the loop.
  let drawnView = '';
  let drawnAt = -Infinity;
  let dirty = true;
  let animating = true;
  let wakeTimer = 0;
  let resting = false;
  // A frame drawn below full size, when the last frame was drawn, and when the picture last
  // changed.
  let coarse = false;
  let changedAt = 0;
  // A resize is no motion: it marks the frame dirty and is drawn at the size the motion allows.
  const viewKey = () => `${cam.yaw},${cam.pitch},${cam.dist},${cam.tx},${cam.ty},${cam.tz}`;

  function draw() {
    eyeOf(eye);
    // The camera looks at the point it orbits (the module's subject), not the model's centre.
    target[0] = cam.tx;
    target[1] = cam.ty;
    target[2] = cam.tz;
    mLookAt(eye, target, UP, view);
    mPersp(FOVY, canvas.width / Math.max(1, canvas.height), mod.near(cam.dist, radius), cam.dist + 4 * radius, proj);
    aa.begin(renderer.screenRect(proj, view, gl.drawingBufferWidth, gl.drawingBufferHeight));
    renderer.render(proj, view, eye);
    if (mod.extras) mod.extras(proj, view);
    aa.end();
    gl.bindVertexArray(null);
  }
  function frame(now) {
    if (held) return;
    lastTick = now;
    // While only the module's own motion changes the picture, frames come at its own rate; the
    // frames between are skipped, and its clock takes up the time they spanned.
    if (mod.motionFrameMs && animating && !dirty && viewKey() === drawnView && now - drawnAt < mod.motionFrameMs) {
      requestFrame();
      return;
    }
    const dt = Math.min(0.05, (now - last) / 1000);
    last = now;
    const next = mod.motion(dt, now) ?? 0;
    const wasAnimating = animating;
    animating = next <= 0 || aa.warming();
    const key = viewKey();
    const moved = next <= 0 || key !== drawnView;
    if (moved) changedAt = now;
    // A still picture left at the moving size is drawn again at full size once it has held still.
    const refine = coarse && !moved && now - changedAt >= REFINE_MS;
    if (dirty || moved || wasAnimating || refine) {
      coarse = sizeBuffer(moved || now - changedAt < REFINE_MS);
      draw();
      drawnView = key;
      drawnAt = now;
      dirty = false;
    }
    clearTimeout(wakeTimer);
    wakeTimer = 0;
    if (animating || wasAnimating) requestFrame();
    else {
      // The pause before the next change is no slow frame.
      resting = true;
      lastAnimationFrame = 0;
      const wait = coarse ? Math.min(next, Math.max(1, REFINE_MS - (now - changedAt))) : next;
      if (Number.isFinite(wait)) wakeTimer = setTimeout(requestFrame, wait);
    }
  }
  function requestFrame() {
    if (held || rafPending) return;
    // Time spent at rest is no motion: the loop's clock starts again now.
    if (resting) last = lastTick = performance.now();
    resting = false;
    rafPending = true;
    requestAnimationFrame(onAnimationFrame);
  }
  // Something the view key does not see changed (the canvas was cleared by a resize, say).
  function invalidate() {
    dirty = true;
    requestFrame();
  }
  function onAnimationFrame() {
    rafPending = false;
    const now = performance.now();
    if (lastAnimationFrame) aa.observe(now - lastAnimationFrame);
    lastAnimationFrame = now;
    frame(now);
  }
  // Some full-screen and compositor states stop animation frames; the timer keeps drawing
  // whatever the loop still wants drawn.
  setInterval(() => {
    const now = performance.now();
    if ((animating || rafPending) && document.visibilityState === 'visible' && now - lastTick >= TIMER_MIN_GAP_MS) frame(now);
  }, TIMER_MS);

  // While the viewer around the frame holds its stage in full screen, the fallback is shown and
  // the button reads 退出全屏; leaving by the button hands the viewer's full screen back.
  const bFs = document.getElementById('bFs');
  function toggleFallback() {
    wrap.classList.toggle('fixed');
    if (!wrap.classList.contains('fixed')) LFFrame.leaveStageFullscreen();
    bFs.textContent = LFFrame.holdsStage() ? '退出全屏' : '全屏';
    resize();
  }
  function toggleFullscreen() {
    if (LFFrame.holdsStage()) {
      toggleFallback();
    } else if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(resize, toggleFallback);
    } else {
      toggleFallback();
    }
  }
  // Shown again: the pause is neither motion nor a slow frame.
  function release() {
    held = false;
    last = lastTick = performance.now();
    if (mod.resume) mod.resume(last - heldAt);
    lastAnimationFrame = 0;
    invalidate();
  }

  // Input moves the camera or starts the module's motion: the next frame looks whether it did.
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'wheel', 'dblclick']) canvas.addEventListener(type, requestFrame, { passive: true });
  for (const type of ['click', 'keydown']) document.addEventListener(type, requestFrame, true);
  document.getElementById('bReset').addEventListener('click', resetView);
  bFs.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', resize);
  new ResizeObserver(resize).observe(canvas);
  if (mod.install) mod.install();
  resize();
  frame(performance.now());
  pictureFrom(() => {
    draw();
    return canvas;
  });
  // What the viewer told before the model was ready is taken up after the first frame.
  LFFrame.onShown((on) => {
    if (!on && !held) {
      held = true;
      heldAt = performance.now();
    } else if (on && held) release();
  });
  LFFrame.followStageFullscreen({ shown: () => wrap.classList.contains('fixed'), show: toggleFallback });
}
