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

const IDENTITY = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);

// Interleaved vertices (x, y, z, nx, ny, nz) moved into world space by the column-major matrix
// m, in place: positions by m, normals by its upper 3 × 3 part as the mesh program does.
function toWorld(verts, m) {
  for (let i = 0; i < verts.length; i += 6) {
    const x = verts[i];
    const y = verts[i + 1];
    const z = verts[i + 2];
    const nx = verts[i + 3];
    const ny = verts[i + 4];
    const nz = verts[i + 5];
    verts[i] = m[0] * x + m[4] * y + m[8] * z + m[12];
    verts[i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    verts[i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
    verts[i + 3] = m[0] * nx + m[4] * ny + m[8] * nz;
    verts[i + 4] = m[1] * nx + m[5] * ny + m[9] * nz;
    verts[i + 5] = m[2] * nx + m[6] * ny + m[10] * nz;
  }
  return verts;
}

const SHADOW_QUAD = new Float32Array([-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1]);

// Builds the programs, the shadow quad and one draw record per scene item.
// `look` may override per item: modelOf(d) → world matrix, emissiveOf(d) → RGB Float32Array
// (null: keep the material's), for the items that ownDraw(item) names.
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
  // One draw record: interleaved vertices and optional indices in a vertex array of their own.
  function drawRecord(base, md, verts, idx) {
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, verts, gl.STATIC_DRAW);
    gl.enableVertexAttribArray(aPos);
    gl.vertexAttribPointer(aPos, 3, gl.FLOAT, false, 24, 0);
    gl.enableVertexAttribArray(aNrm);
    gl.vertexAttribPointer(aNrm, 3, gl.FLOAT, false, 24, 12);
    // Uniform values as typed arrays made once: per-frame uploads then pass no fresh numbers.
    const params = new Float32Array([md.g, md.sh, md.a === undefined ? 1 : md.a]);
    const draw = {
      ...base,
      md,
      vao,
      count: verts.length / 6,
      idxFmt: 0,
      color: new Float32Array(md.c),
      emissive: new Float32Array(md.e || [0, 0, 0]),
      gloss: params.subarray(0, 1),
      shin: params.subarray(1, 2),
      alpha: params.subarray(2, 3),
    };
    if (idx) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, idx, gl.STATIC_DRAW);
      draw.count = idx.length;
      draw.idxFmt = idx instanceof Uint32Array ? gl.UNSIGNED_INT : idx instanceof Uint16Array ? gl.UNSIGNED_SHORT : gl.UNSIGNED_BYTE;
    }
    return draw;
  }
  const itemVerts = (item) => {
    const attrs = item.prim.attributes;
    return interleave(accRead(attrs.POSITION), attrs.NORMAL !== undefined ? accRead(attrs.NORMAL) : null);
  };
  const itemIndices = (item) => (item.prim.indices !== undefined ? accRead(item.prim.indices) : null);

  // Parts the module moves or lights up (look.ownDraw) and the glass (drawn in order, blended)
  // keep a draw each. The other parts never move: their vertices are put into world space once
  // and merged per material, so a frame makes about one draw call per material instead of one
  // per part — on a software renderer each call costs more than its triangles.
  const own = (item) => item.md.glass || (look.ownDraw && look.ownDraw(item));
  const byMaterial = new Map();
  for (const item of scene.items) {
    if (own(item)) continue;
    if (!byMaterial.has(item.mat)) byMaterial.set(item.mat, []);
    byMaterial.get(item.mat).push(item);
  }
  const merged = [...byMaterial.values()].map((items) => {
    const parts = items.map((item) => ({ verts: toWorld(itemVerts(item), world[item.node]), idx: itemIndices(item) }));
    const vertexCount = parts.reduce((n, p) => n + p.verts.length / 6, 0);
    const indexCount = parts.reduce((n, p) => n + (p.idx ? p.idx.length : p.verts.length / 6), 0);
    const verts = new Float32Array(6 * vertexCount);
    const idx = new Uint32Array(indexCount);
    let v = 0;
    let i = 0;
    for (const p of parts) {
      verts.set(p.verts, 6 * v);
      const n = p.verts.length / 6;
      if (p.idx) for (let j = 0; j < p.idx.length; j++) idx[i++] = v + p.idx[j];
      else for (let j = 0; j < n; j++) idx[i++] = v + j;
      v += n;
    }
    return drawRecord({ mat: items[0].mat, model: IDENTITY }, items[0].md, verts, idx);
  });
  const separate = scene.items.filter(own).map((item) => drawRecord(item, item.md, itemVerts(item), itemIndices(item)));
  gl.bindVertexArray(null);
  const draws = [...merged, ...separate];
  const opaque = draws.filter((d) => !d.md.glass);
  const glass = separate.filter((d) => d.md.glass);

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
    gl.uniformMatrix4fv(U.uModel, false, d.model || (look.modelOf && look.modelOf(d)) || world[d.node]);
    gl.uniform3fv(U.uColor, d.color);
    gl.uniform3fv(U.uEmissive, (!d.model && look.emissiveOf && look.emissiveOf(d)) || d.emissive);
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
