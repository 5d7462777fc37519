#version 300 es
// Lit mesh: world-space position and normal for the fragment stage.
in vec3 aPos;
in vec3 aNrm;
uniform mat4 uProj;
uniform mat4 uView;
uniform mat4 uModel;
out vec3 vW;
out vec3 vN;

void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vW = w.xyz;
  vN = mat3(uModel) * aNrm;
  gl_Position = uProj * uView * w;
}
