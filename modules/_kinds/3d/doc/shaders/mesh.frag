#version 300 es
// Two directional lights, hemisphere ambient, Blinn–Phong highlights, a rim term and a soft
// tone map; every face is lit from the side the viewer sees.
precision highp float;
in vec3 vW;
in vec3 vN;
uniform vec3 uEye;
uniform vec3 uColor;
uniform vec3 uEmissive;
uniform float uGloss;
uniform float uShin;
uniform float uAlpha;
out vec4 outColor;

const vec3 L1 = normalize(vec3(0.5, 0.78, 0.45));
const vec3 L2 = normalize(vec3(-0.68, 0.22, -0.5));

void main() {
  vec3 N = normalize(vN);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(uEye - vW);
  float hemi = 0.86 + (1.06 - 0.86) * (0.5 * N.y + 0.5);
  vec3 ambient = vec3(0.40, 0.415, 0.44) * hemi;
  float d = 0.95 * max(dot(N, L1), 0.0) + 0.30 * max(dot(N, L2), 0.0);
  float s = pow(max(dot(N, normalize(L1 + V)), 0.0), uShin) * uGloss * 1.1;
  float s2 = pow(max(dot(N, normalize(L2 + V)), 0.0), 0.5 * uShin) * uGloss * 0.22;
  float fres = pow(1.0 - max(dot(N, V), 0.0), 3.0) * uGloss * 0.35;
  vec3 color = uColor * (ambient + d) + vec3(s + s2) + fres * vec3(0.9, 0.95, 1.0) + uEmissive;
  color = color / (1.0 + 0.22 * color);
  outColor = vec4(color, uAlpha);
}
