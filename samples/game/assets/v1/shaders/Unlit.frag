#version 300 es
// Sample/Unlit, fragment stage: the texture times a tint, no light (UI and effects).
precision mediump float;

uniform sampler2D mainTexture;
uniform vec4 tint;
in vec2 texCoord;
out vec4 fragColor;

void main() {
    fragColor = texture(mainTexture, texCoord) * tint;
}
