#version 300 es
// Sample/Lit, fragment stage: ambient plus diffuse light on the base colour; FOG_ON blends
// towards the fog colour between the fog range's start and end.
precision mediump float;

const vec3 BaseColor = vec3(0.20, 0.45, 0.95);  // v2: cool blue
uniform vec3 lightDirection;  // towards the light, normalised
uniform vec3 ambient;
in vec3 viewNormal;
#ifdef FOG_ON
uniform vec3 fogColor;
uniform vec2 fogRange;  // start, end (view depth)
in float viewDepth;
#endif
out vec4 fragColor;

void main() {
    float diffuse = max(dot(normalize(viewNormal), lightDirection), 0.0);
    vec3 color = BaseColor * (ambient + diffuse);
#ifdef FOG_ON
    float fog = clamp((viewDepth - fogRange.x) / (fogRange.y - fogRange.x), 0.0, 1.0);
    color = mix(color, fogColor, fog);
#endif
    fragColor = vec4(color, 1.0);
}
