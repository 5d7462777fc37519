// WebGL2 renderer: the lit mesh program, the soft ground shadow and the frame's passes. GL
// objects live in the renderer's own draw records, apart from the loader's plain data.

// Compiles and links a program; a failure throws with the driver's log and the failing line.
function compile(gl, vs, fs) {
  const stage = (type, src) => {
    const sh = gl.createShader(type);
    gl.shaderSource(sh, src);
    gl.compileShader(sh);
    if (!gl.getShaderParameter(sh, gl.COMPILE_STATUS)) {
      const log = gl.getShaderInfoLog(sh) || '';
      const line = Number((/\d+:(\d+)/.exec(log) || [])[1]);
      const context = line ? `\n${line}: ${src.split('\n')[line - 1]}` : '';
      throw new Error(`shader compile failed: ${log}${context}`);
    }
    return sh;
  };
  const prog = gl.createProgram();
  gl.attachShader(prog, stage(gl.VERTEX_SHADER, vs));
  gl.attachShader(prog, stage(gl.FRAGMENT_SHADER, fs));
  gl.linkProgram(prog);
  if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) throw new Error(`program link failed: ${gl.getProgramInfoLog(prog)}`);
  return prog;
}

function uniformsOf(gl, prog, names) {
  const out = {};
  for (const n of names) out[n] = gl.getUniformLocation(prog, n);
  return out;
}

const SHADOW_QUAD = new Float32Array([-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1]);

// Builds the programs, the shadow quad and one draw record per scene item.
// `look` may override per item: modelOf(d) → world matrix, emissiveOf(d) → RGB Float32Array
// (null: keep the material's).
function createRenderer(gl, scene, world, accRead, look = {}) {
  const mesh = compile(gl, SHADERS['mesh.vert'], SHADERS['mesh.frag']);
  const shadow = compile(gl, SHADERS['shadow.vert'], SHADERS['shadow.frag']);
  const U = uniformsOf(gl, mesh, ['uProj', 'uView', 'uModel', 'uEye', 'uColor', 'uEmissive', 'uGloss', 'uShin', 'uAlpha']);
  const S = uniformsOf(gl, shadow, ['uProj', 'uView', 'uC', 'uR']);

  const quadVao = gl.createVertexArray();
  gl.bindVertexArray(quadVao);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, SHADOW_QUAD, gl.STATIC_DRAW);
  const aP = gl.getAttribLocation(shadow, 'aP');
  gl.enableVertexAttribArray(aP);
  gl.vertexAttribPointer(aP, 2, gl.FLOAT, false, 0, 0);

  const aPos = gl.getAttribLocation(mesh, 'aPos');
  const aNrm = gl.getAttribLocation(mesh, 'aNrm');
  const draws = scene.items.map((item) => {
    const attrs = item.prim.attributes;
    const pos = accRead(attrs.POSITION);
    const verts = interleave(pos, attrs.NORMAL !== undefined ? accRead(attrs.NORMAL) : null);
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, verts, gl.STATIC_DRAW);
    gl.enableVertexAttribArray(aPos);
    gl.vertexAttribPointer(aPos, 3, gl.FLOAT, false, 24, 0);
    gl.enableVertexAttribArray(aNrm);
    gl.vertexAttribPointer(aNrm, 3, gl.FLOAT, false, 24, 12);
    // Uniform values as typed arrays made once: per-frame uploads then pass no fresh numbers.
    const md = item.md;
    const params = new Float32Array([md.g, md.sh, md.a === undefined ? 1 : md.a]);
    const draw = {
      ...item,
      vao,
      count: pos.length / 3,
      idxFmt: 0,
      color: new Float32Array(md.c),
      emissive: new Float32Array(md.e || [0, 0, 0]),
      gloss: params.subarray(0, 1),
      shin: params.subarray(1, 2),
      alpha: params.subarray(2, 3),
    };
    if (item.prim.indices !== undefined) {
      const idx = accRead(item.prim.indices);
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, idx, gl.STATIC_DRAW);
      draw.count = idx.length;
      draw.idxFmt = idx instanceof Uint32Array ? gl.UNSIGNED_INT : idx instanceof Uint16Array ? gl.UNSIGNED_SHORT : gl.UNSIGNED_BYTE;
    }
    return draw;
  });
  gl.bindVertexArray(null);
  const opaque = draws.filter((d) => !d.md.glass);
  const glass = draws.filter((d) => d.md.glass);

  const { bbMin, bbMax, center, radius } = scene;
  const shadowR = 0.62 * Math.max(bbMax[0] - bbMin[0], bbMax[2] - bbMin[2]);
  const shadowC = new Float32Array([center[0], bbMin[1] + 0.015 * radius, center[2]]);
  const shadowRR = new Float32Array([shadowR, shadowR]);

  // Corners of a box holding everything the passes draw: the model (with room for parts that
  // a module moves, such as a turning nosepiece) and the shadow disc on the ground.
  const margin = 0.15 * radius;
  const lo = [Math.min(bbMin[0], center[0] - shadowR) - margin, bbMin[1] - margin, Math.min(bbMin[2], center[2] - shadowR) - margin];
  const hi = [Math.max(bbMax[0], center[0] + shadowR) + margin, bbMax[1] + margin, Math.max(bbMax[2], center[2] + shadowR) + margin];
  const corners = [];
  for (let i = 0; i < 8; i++) corners.push([i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]]);
  const rect = new Int32Array(4);

  // The drawing-buffer pixels [x, y, width, height] (from the bottom left) that the passes can
  // touch for this camera; the whole buffer when the box reaches behind the eye.
  function screenRect(proj, view, width, height) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const [x, y, z] of corners) {
      const vx = view[0] * x + view[4] * y + view[8] * z + view[12];
      const vy = view[1] * x + view[5] * y + view[9] * z + view[13];
      const vz = view[2] * x + view[6] * y + view[10] * z + view[14];
      const w = proj[3] * vx + proj[7] * vy + proj[11] * vz + proj[15];
      if (w <= 1e-6) {
        rect.set([0, 0, width, height]);
        return rect;
      }
      const sx = (proj[0] * vx + proj[4] * vy + proj[8] * vz + proj[12]) / w;
      const sy = (proj[1] * vx + proj[5] * vy + proj[9] * vz + proj[13]) / w;
      x0 = Math.min(x0, sx);
      x1 = Math.max(x1, sx);
      y0 = Math.min(y0, sy);
      y1 = Math.max(y1, sy);
    }
    const px0 = Math.max(0, Math.floor(((x0 + 1) / 2) * width));
    const py0 = Math.max(0, Math.floor(((y0 + 1) / 2) * height));
    const px1 = Math.min(width, Math.ceil(((x1 + 1) / 2) * width));
    const py1 = Math.min(height, Math.ceil(((y1 + 1) / 2) * height));
    rect.set([px0, py0, Math.max(0, px1 - px0), Math.max(0, py1 - py0)]);
    return rect;
  }

  function drawIt(d) {
    gl.bindVertexArray(d.vao);
    gl.uniformMatrix4fv(U.uModel, false, (look.modelOf && look.modelOf(d)) || world[d.node]);
    gl.uniform3fv(U.uColor, d.color);
    gl.uniform3fv(U.uEmissive, (look.emissiveOf && look.emissiveOf(d)) || d.emissive);
    gl.uniform1fv(U.uGloss, d.gloss);
    gl.uniform1fv(U.uShin, d.shin);
    gl.uniform1fv(U.uAlpha, d.alpha);
    if (d.idxFmt && d.count) gl.drawElements(gl.TRIANGLES, d.count, d.idxFmt, 0);
    else gl.drawArrays(gl.TRIANGLES, 0, d.count);
  }

  // Clears and draws shadow, opaque and glass passes for the given camera (eye: Float32Array).
  function render(proj, view, eye) {
    gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    gl.disable(gl.CULL_FACE);

    gl.useProgram(shadow);
    gl.depthMask(false);
    gl.enable(gl.BLEND);
    // The canvas is transparent: alpha adds up (a + dst·(1 − a)) instead of being multiplied by
    // itself, so the shadow and the glass reach their own opacity over the page.
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.uniformMatrix4fv(S.uProj, false, proj);
    gl.uniformMatrix4fv(S.uView, false, view);
    gl.uniform3fv(S.uC, shadowC);
    gl.uniform2fv(S.uR, shadowRR);
    gl.bindVertexArray(quadVao);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    gl.depthMask(true);

    gl.useProgram(mesh);
    gl.uniformMatrix4fv(U.uProj, false, proj);
    gl.uniformMatrix4fv(U.uView, false, view);
    gl.uniform3fv(U.uEye, eye);
    for (let i = 0; i < opaque.length; i++) drawIt(opaque[i]);
    gl.depthMask(false);
    for (let i = 0; i < glass.length; i++) drawIt(glass[i]);
    gl.depthMask(true);
  }

  return { draws, drawIt, render, screenRect };
}
