#version 300 es
// Soft dark disc: full strength within the inner tenth of the radius, gone at the rim.
precision highp float;
in vec2 vUV;
out vec4 outColor;

void main() {
  float r = length(vUV);
  outColor = vec4(0.03, 0.03, 0.04, (1.0 - smoothstep(0.1, 1.0, r)) * 0.30);
}
