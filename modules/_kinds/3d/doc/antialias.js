// Antialiasing of the scene: the frame is drawn into an offscreen target, then brought to the
// canvas either by resolving 4× multisampling (real GPUs) or by a fast approximate
// antialiasing pass (software renderers, where multisampling costs more than drawing the
// model). The renderer is told apart by its name; where the browser hides the name, a loop that
// stays below 50 frames/s with multisampling switches to the cheaper pass for good.
// Given the screen rectangle the scene can cover, the approximate pass and the offscreen work
// for it stay inside that rectangle: on a software renderer every pixel of a pass costs, and
// the model covers a fraction of the stage.

const SOFTWARE_GL = /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i;
const SLOW_FRAME_MS = 20;
const SLOW_WINDOW = 10;
const MSAA_SAMPLES = 4;
// Around the scene's rectangle: the approximate pass may shift colour a few pixels outwards
// (OUT_MARGIN) and reads up to its span beyond that, which must then be cleared (CLEAR_MARGIN).
const OUT_MARGIN = 6;
const CLEAR_MARGIN = 16;
// A new context's first multisample resolve costs 50–75 ms on a software renderer. A document
// that warms up draws its first frames through the approximate pass, so that its first picture
// shows at once; multisampling takes over at the animation frame after WARM_INTERVALS
// intervals between animation frames, once that picture is on screen.
const WARM_INTERVALS = 2;

// The renderer's name as the browser reports it ('' when it reports none).
function rendererName(gl) {
  const ext = gl.getExtension('WEBGL_debug_renderer_info');
  return String((ext && gl.getParameter(ext.UNMASKED_RENDERER_WEBGL)) || gl.getParameter(gl.RENDERER) || '');
}

// 'msaa' where multisampling is available and the renderer is not known to be software.
function antialiasModeFor(gl) {
  const samples = gl.getParameter(gl.MAX_SAMPLES) || 0;
  return samples > 1 && !SOFTWARE_GL.test(rendererName(gl)) ? 'msaa' : 'fxaa';
}

// `mode` is antialiasModeFor(gl) unless given ('msaa' or 'fxaa'); with `warmUp` a multisampled
// mode starts with the approximate pass.
function createAntialias(gl, mode = antialiasModeFor(gl), { warmUp = false } = {}) {
  let warming = warmUp && mode === 'msaa' ? WARM_INTERVALS : 0;
  if (warming) mode = 'fxaa';
  const fxaa = compile(gl, SHADERS['fxaa.vert'], SHADERS['fxaa.frag']);
  const uScene = gl.getUniformLocation(fxaa, 'uScene');
  const uTexel = gl.getUniformLocation(fxaa, 'uTexel');
  const emptyVao = gl.createVertexArray();
  const samples = Math.min(MSAA_SAMPLES, gl.getParameter(gl.MAX_SAMPLES) || 0);
  let target = null;
  const intervals = [];

  function makeTarget(w, h) {
    const fbo = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fbo);
    const depth = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
    let color;
    if (mode === 'msaa') {
      gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, gl.DEPTH_COMPONENT24, w, h);
      color = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, color);
      gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, gl.RGBA8, w, h);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, color);
    } else {
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT24, w, h);
      color = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, color);
      gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, w, h);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, color, 0);
    }
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
    return { fbo, color, depth, w, h, texel: new Float32Array([1 / w, 1 / h]) };
  }

  function dropTarget() {
    if (!target) return;
    gl.deleteFramebuffer(target.fbo);
    gl.deleteRenderbuffer(target.depth);
    if (mode === 'msaa') gl.deleteRenderbuffer(target.color);
    else gl.deleteTexture(target.color);
    target = null;
  }

  let area = null;

  // Sets the scissor to `area` grown by m pixels on each side, within the target.
  function scissorAround(m) {
    const x = Math.max(0, area[0] - m);
    const y = Math.max(0, area[1] - m);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(x, y, Math.min(target.w, area[0] + area[2] + m) - x, Math.min(target.h, area[1] + area[3] + m) - y);
  }

  // Binds the offscreen target at the canvas's drawing-buffer size; the frame is drawn into it.
  // `rect` ([x, y, width, height] from the bottom left, or none for the whole buffer) bounds
  // what the frame draws; until end() the scissor keeps clears to the part the pass reads.
  function begin(rect) {
    const w = gl.drawingBufferWidth;
    const h = gl.drawingBufferHeight;
    if (!target || target.w !== w || target.h !== h) {
      dropTarget();
      target = makeTarget(w, h);
    }
    // Multisampling runs on GPUs, where the whole buffer costs next to nothing, and resolving a
    // scissored part of it does not give the same pixels with every driver: it stays whole.
    area = rect && mode === 'fxaa' ? rect : [0, 0, w, h];
    gl.bindFramebuffer(gl.FRAMEBUFFER, target.fbo);
    scissorAround(CLEAR_MARGIN);
  }

  // Brings the drawn frame to the canvas; the canvas is transparent outside the frame's area.
  function end() {
    const { w, h } = target;
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    scissorAround(OUT_MARGIN);
    if (mode === 'msaa') {
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, target.fbo);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
      gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
    } else {
      gl.viewport(0, 0, w, h);
      gl.disable(gl.DEPTH_TEST);
      gl.disable(gl.BLEND);
      gl.useProgram(fxaa);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, target.color);
      gl.uniform1i(uScene, 0);
      gl.uniform2fv(uTexel, target.texel);
      gl.bindVertexArray(emptyVao);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    }
    gl.disable(gl.SCISSOR_TEST);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }

  // Takes the interval between two animation frames: ends the warm-up, and a run of slow
  // multisampled frames after it switches to the cheaper pass.
  function observe(intervalMs) {
    if (warming) {
      if (--warming === 0) {
        dropTarget();
        mode = 'msaa';
      }
      return;
    }
    if (mode !== 'msaa') return;
    intervals.push(intervalMs);
    if (intervals.length < SLOW_WINDOW) return;
    const median = intervals.sort((a, b) => a - b)[SLOW_WINDOW >> 1];
    intervals.length = 0;
    if (median > SLOW_FRAME_MS) {
      dropTarget();
      mode = 'fxaa';
    }
  }

  // warming(): true until the warm-up has passed and multisampling has taken over.
  return { begin, end, observe, mode: () => mode, warming: () => warming > 0 };
}
