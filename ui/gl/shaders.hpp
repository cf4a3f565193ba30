/*
 * Vertex stages place geometry in pixels from the top left, then divide by `viewport` and flip y
 * to reach clip space. Fragment stages turn coverage into alpha and leave the colour unmultiplied,
 * so blending has to scale it by source alpha. The stages of a pair meet through the names and
 * types of their `v_` variables, and buffers through the fixed attribute locations, so either side
 * changes only together with the other.
 */
#pragma once
// The backend's GLSL 3.30 programs: quads with rounded corners and borders whose edges the shader
// smooths from the distance to the edge, glyphs tinted from the atlas's coverage, and meshes with
// a colour per vertex (their edges come feathered from the tessellator, a line's as a coverage
// ramp: ui/display_list.hpp).
namespace ui::gl::shaders {

// With x 10 and width 20, corner 0 lands at 9 and corner 1 at 31; without that margin the outer
// half of the edge's fade would be cut off.
inline constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 background;
layout(location = 3) in vec4 border_color;
layout(location = 4) in vec2 radius_width;
uniform vec2 viewport;
out vec2 v_local;
flat out vec4 v_rect;
flat out vec4 v_background;
flat out vec4 v_border;
flat out vec2 v_radius_width;
void main() {
  // One pixel of room around the quad for the anti-aliased edge.
  vec2 pos = rect.xy - 1.0 + corner * (rect.zw + 2.0);
  v_local = pos;
  v_rect = rect;
  v_background = background;
  v_border = border_color;
  v_radius_width = radius_width;
  gl_Position = vec4(pos.x / viewport.x * 2.0 - 1.0, 1.0 - pos.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

// The distance `d` is negative inside, and coverage falls from 1 at -0.5 to 0 at 0.5. With a
// border of 2, `d` = -1 gives pure border and -3 pure background. Width 0 skips the mix, which
// would otherwise tint the edge with the border colour.
inline constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 v_local;
flat in vec4 v_rect;
flat in vec4 v_background;
flat in vec4 v_border;
flat in vec2 v_radius_width;
out vec4 color;
float rounded(vec2 p, vec2 center, vec2 half_size, float r) {
  vec2 q = abs(p - center) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec2 half_size = v_rect.zw * 0.5;
  vec2 center = v_rect.xy + half_size;
  float r = min(v_radius_width.x, min(half_size.x, half_size.y));
  float d = rounded(v_local, center, half_size, r);
  float outer = clamp(0.5 - d, 0.0, 1.0);
  vec4 fill = v_background;
  float w = v_radius_width.y;
  if (w > 0.0) {
    float inner = clamp(0.5 - (d + w), 0.0, 1.0);
    fill = mix(v_border, v_background, inner);
  }
  color = vec4(fill.rgb, fill.a * outer);
}
)";

// `uv` is in atlas texels, so `atlas_size` must match the bound texture: texel 128 of 512 becomes
// 0.25.
inline constexpr const char* kGlyphVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 uv;
layout(location = 3) in vec4 tint;
uniform vec2 viewport;
uniform vec2 atlas_size;
out vec2 v_uv;
flat out vec4 v_tint;
void main() {
  vec2 pos = rect.xy + corner * rect.zw;
  v_uv = (uv.xy + corner * uv.zw) / atlas_size;
  v_tint = tint;
  gl_Position = vec4(pos.x / viewport.x * 2.0 - 1.0, 1.0 - pos.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kGlyphFragment = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_tint;
uniform sampler2D atlas;
out vec4 color;
void main() {
  color = vec4(v_tint.rgb, v_tint.a * texture(atlas, v_uv).r);
}
)";

// Translation comes before scale: position 10 moved by 5 at scale 2 lands at 30. The flat `v_ramp`
// takes one vertex's alpha, so the vertex order within a ramp triangle matters.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 tint;
uniform vec2 viewport;
uniform vec3 transform;  // translation (logical), scale
out vec4 v_tint;
flat out float v_ramp;  // the last vertex's alpha: negative for a coverage ramp
void main() {
  vec2 pos = (position + transform.xy) * transform.z;
  v_tint = tint;
  v_ramp = tint.a;
  gl_Position = vec4(pos.x / viewport.x * 2.0 - 1.0, 1.0 - pos.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

// With `v_ramp` -0.8, an interpolated alpha of -0.8 gives 0, -1.12 gives 0.32, and anything past
// -1.2 the full 0.8. Alphas of triangles whose `v_ramp` is not negative pass unchanged.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec4 v_tint;
flat in float v_ramp;
out vec4 color;
void main() {
  float alpha = v_tint.a;
  if (v_ramp < 0.0) {
    // The last vertex is on the ramp's outer side: -1 times the colour's alpha.
    float r = v_tint.a / v_ramp - 1.0;
    alpha = -v_ramp * (r > 0.5 ? 1.0 : max(r, 0.0));
  }
  color = vec4(v_tint.rgb, alpha);
}
)";

}  // namespace ui::gl::shaders
