/*
 * Source text of three programs: world meshes and the sky, added sparks, and widgets with text.
 * Vertex and fragment strings are linked in pairs whose out and in variables match by name, and
 * the attribute locations written here must agree with the vertex buffers that feed them. The
 * world and spark vertex shaders bend a point by the same formula, so a spark given the same uBend
 * stays with the ground beside it. In a merged batch a part takes three rows of uParts, so 180
 * rows hold 60 parts: part 2 reads rows 6, 7 and 8.
 */
#pragma once
// GLSL ES 3.00 programs of the renderer (the web build runs the same).

namespace sdl::shaders {

// The material shader: instanced, curved world, light, ambient, linear fog.
// The light and the fog's ramp are worked out per vertex (the faces are
// flat or finely divided, so the picture is the same), leaving the pixels a
// texture read and the fog's mix; the clouds' soft edge is read from a
// picture too.
inline constexpr const char* kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uBend;
// A merged batch: each vertex's colour alpha names its part, placed by
// three rows of uParts; the tint is in the colour already.
uniform float uMerged;
uniform vec4 uParts[180];
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFog;  // start, end, on
// 1 for the sky: unlit, unbent, without fog (its lens is set for it).
uniform float uSky;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec4 r0 = iRow0, r1 = iRow1, r2 = iRow2;
    float tint = aColor.a;
    if (uMerged > 0.5) {
        int k = 3 * int(aColor.a + 0.5);
        r0 = uParts[k];
        r1 = uParts[k + 1];
        r2 = uParts[k + 2];
        tint = 0.0;
    }
    vec4 p = vec4(aPos, 1.0);
    vec3 w = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    vec3 n = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
    vec4 v = uView * vec4(w, 1.0);
    // The world bends away with the square of the distance ahead.
    float d = max(-v.z, 0.0);
    v.xyz += uBend.xyz * (d * d) * (1.0 - uSky);
    gl_Position = uProj * v;
    vUv = aUv;
    float diffuse = max(dot(n, uLightDir), 0.0);
    float sky = 0.6 + 0.4 * n.y;
    vec3 light = uAmbient * (0.55 + 0.75 * sky) + uLightColor * diffuse;
    // Vertex alpha: how much the material colour tints this vertex.
    vec3 tinted = aColor.rgb * mix(vec3(1.0), iColor.rgb, tint);
    vColor = vec4(tinted * mix(light, vec3(1.0), uSky), iColor.a);
    // The fog's ramp is linear in the distance, so it interpolates as the
    // distance would; the pixel clamps it.
    vFog = (1.0 - uSky) * uFog.z * (length(v.xyz) - uFog.x) / max(uFog.y - uFog.x, 0.001);
}
)";

// uSky is marked highp because the vertex shader declares it too, at that stage's default of
// highp, and a uniform shared by both must have one precision or the program does not link. For
// the sky, a colour of 0.4 and a ramp value of 0.25 give 0.1 + 0.75 = 0.85; for the rest the added
// white is 0. Fog changes the colour but not the alpha.
inline constexpr const char* kWorldFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
// 1 for the sky, whose picture is the clouds' ramp: 1 less the white that
// the cloud density in uv.x and the whiteness in uv.y give.
uniform highp float uSky;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec3 c = vColor.rgb * t.rgb + uSky * (1.0 - t.r);
    fragColor = vec4(mix(c, uFogColor, clamp(vFog, 0.0, 1.0)), vColor.a * t.a);
}
)";

// Sparks and glows: camera-facing quads, added onto the picture.
inline constexpr const char* kSparkVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uBend;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 v = uView * vec4(iPosSize.xyz, 1.0);
    float d = max(-v.z, 0.0);
    v.xyz += uBend.xyz * (d * d);
    v.xy += aCorner * iPosSize.w;
    gl_Position = uProj * v;
    vCorner = aCorner;
    vColor = iColor;
}
)";

// The colour is multiplied by its alpha here and the alpha written is 0, so a blend of one and one
// minus source alpha keeps the picture behind whole and adds the glow to it. The fade is applied
// twice, so where a is 0.5 a quarter of the light is left.
inline constexpr const char* kSparkFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = smoothstep(1.0, 0.0, r);
    fragColor = vec4(vColor.rgb * vColor.a * a * a, 0.0);
}
)";

// Widgets and text. Each vertex knows its place in its rectangle so corners
// can be rounded, and text samples a distance field.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;  // local x, y from the centre; half width, half height
layout(location = 4) in vec4 aStyle;  // mode, corner radius, fill, outline
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vStyle;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vStyle = aStyle;
}
)";

// vStyle.x picks the mode: 1 text, 0 a plain rectangle, -1 a radial fill. For rectangles, dist is
// the distance to the rounded edge, negative inside. With half sizes 50 and 20 and radius 8, the
// point (50, 0) gives q = (8, -12) and dist = 8 - 8 = 0, so it is half covered; half a pixel
// further in it is fully covered. atan takes x first, so angles start at the top, and a fill of
// 0.25 keeps the upper right quarter. Both branches write colour already multiplied by alpha,
// which the blend must expect.
inline constexpr const char* kUiFragment = R"(#version 300 es
// Full floats: a panel's distance to its edge is in pixels, and on a screen
// over 2048 pixels tall a half float rounds the last row's centre onto the
// edge, leaving that row half covered.
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vStyle;
uniform sampler2D uSprite;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
    if (vStyle.x > 0.5) {
        // Text: the distance field's edge at 0.5, an outline outside it.
        float d = texture(uFont, vUv).r;
        float w = max(fwidth(d), 0.01);
        float edge = 0.5 - vStyle.y;
        float fill = smoothstep(edge - w, edge + w, d);
        float outline = vStyle.w > 0.0 ? smoothstep(edge - vStyle.w - w, edge - vStyle.w + w, d) : 0.0;
        vec3 rgb = mix(vec3(0.05, 0.06, 0.12), vColor.rgb, fill);
        float a = max(fill, outline * 0.85) * vColor.a;
        fragColor = vec4(rgb * a, a);
        return;
    }
    vec4 c = texture(uSprite, vUv) * vColor;
    vec2 q = abs(vShape.xy) - vShape.zw + vec2(vStyle.y);
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vStyle.y;
    float a = clamp(0.5 - dist, 0.0, 1.0);
    if (vStyle.x < -0.5) {
        // Radial fill, clockwise from the top.
        float ang = atan(vShape.x, vShape.y);
        if (ang < 0.0) ang += 6.2831853;
        if (ang > vStyle.z * 6.2831853) a = 0.0;
    }
    c.a *= a;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace sdl::shaders
