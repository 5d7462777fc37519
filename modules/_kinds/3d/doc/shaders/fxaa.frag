#version 300 es
// Fast approximate antialiasing of the scene picture: the luminance of the four diagonal
// neighbours gives the edge's direction, and the pixel is blended along it. Runs on
// premultiplied colour, so silhouettes against the transparent background are smoothed too.
precision highp float;
uniform sampler2D uScene;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 outColor;

const float SPAN_MAX = 8.0;
const float REDUCE_MUL = 1.0 / 8.0;
const float REDUCE_MIN = 1.0 / 128.0;
const float EDGE_MIN = 1.0 / 32.0;
const float EDGE_REL = 1.0 / 8.0;

vec4 premul(vec2 uv) {
  vec4 c = texture(uScene, uv);
  return vec4(c.rgb * c.a, c.a);
}

// Luminance as if composited over mid grey, so that an edge against the background counts.
float luma(vec4 p) {
  return dot(p.rgb, vec3(0.299, 0.587, 0.114)) + 0.5 * (1.0 - p.a);
}

// A neighbour at a whole-texel offset: read without filtering, which costs far less on a
// software renderer and gives the same value (the edge of the picture repeats, as clamping does).
vec4 premulAt(ivec2 p) {
  vec4 c = texelFetch(uScene, clamp(p, ivec2(0), textureSize(uScene, 0) - 1), 0);
  return vec4(c.rgb * c.a, c.a);
}

void main() {
  ivec2 here = ivec2(gl_FragCoord.xy);
  vec4 m = texelFetch(uScene, here, 0);
  float lM = luma(vec4(m.rgb * m.a, m.a));
  float lNW = luma(premulAt(here + ivec2(-1, -1)));
  float lNE = luma(premulAt(here + ivec2(1, -1)));
  float lSW = luma(premulAt(here + ivec2(-1, 1)));
  float lSE = luma(premulAt(here + ivec2(1, 1)));
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  // No edge here: keep the pixel as drawn.
  if (lMax - lMin < max(EDGE_MIN, lMax * EDGE_REL)) {
    outColor = m;
    return;
  }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.25 * REDUCE_MUL, REDUCE_MIN);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -SPAN_MAX, SPAN_MAX) * uTexel;
  vec4 a = 0.5 * (premul(vUv + dir * (1.0 / 3.0 - 0.5)) + premul(vUv + dir * (2.0 / 3.0 - 0.5)));
  vec4 b = 0.5 * a + 0.25 * (premul(vUv - dir * 0.5) + premul(vUv + dir * 0.5));
  float lB = luma(b);
  vec4 p = (lB < lMin || lB > lMax) ? a : b;
  outColor = p.a > 0.0 ? vec4(p.rgb / p.a, p.a) : vec4(0.0);
}
