#version 300 es
// Sample/Unlit, vertex stage: position and texture coordinates only.
uniform mat4 modelViewProjection;
in vec4 position;
in vec2 uv;
out vec2 texCoord;

void main() {
    texCoord = uv;
    gl_Position = modelViewProjection * position;
}
