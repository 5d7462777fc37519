#version 300 es
// Unit square corner (u, v) → point on the horizontal plane y = uC.y around (uC.x, uC.z).
in vec2 aP;
uniform mat4 uProj;
uniform mat4 uView;
uniform vec3 uC;
uniform vec2 uR;
out vec2 vUV;

void main() {
  vUV = aP;
  gl_Position = uProj * uView * vec4(uC.x + aP.x * uR.x, uC.y, uC.z + aP.y * uR.y, 1.0);
}
