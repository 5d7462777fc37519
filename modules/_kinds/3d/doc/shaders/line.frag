#version 300 es
// One uniform colour.
precision highp float;
uniform vec4 uLineColor;
out vec4 outColor;

void main() {
  outColor = uLineColor;
}
