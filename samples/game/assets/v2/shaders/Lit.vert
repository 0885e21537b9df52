#version 300 es
// Sample/Lit, vertex stage: one directional light, lit per pixel. FOG_ON passes the view depth
// on for distance fog.
uniform mat4 modelViewProjection;
uniform mat3 normalMatrix;
in vec4 position;
in vec3 normal;
out vec3 viewNormal;
#ifdef FOG_ON
out float viewDepth;
#endif

void main() {
    viewNormal = normalMatrix * normal;
    gl_Position = modelViewProjection * position;
#ifdef FOG_ON
    viewDepth = gl_Position.w;
#endif
}
