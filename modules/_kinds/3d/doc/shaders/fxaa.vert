#version 300 es
// One triangle covering the whole viewport, made from the vertex id; uv runs 0 … 1 across it.
out vec2 vUv;

void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
