#include "ui/gl/backend.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/typeset/engine.hpp"

namespace ui::gl {
namespace {

constexpr const char* kQuadVertex = R"(#version 330 core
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

constexpr const char* kQuadFragment = R"(#version 330 core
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

constexpr const char* kGlyphVertex = R"(#version 330 core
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

constexpr const char* kGlyphFragment = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_tint;
uniform sampler2D atlas;
out vec4 color;
void main() {
  color = vec4(v_tint.rgb, v_tint.a * texture(atlas, v_uv).r);
}
)";

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 tint;
uniform vec2 viewport;
uniform vec3 transform;  // translation (logical), scale
out vec4 v_tint;
void main() {
  vec2 pos = (position + transform.xy) * transform.z;
  v_tint = tint;
  gl_Position = vec4(pos.x / viewport.x * 2.0 - 1.0, 1.0 - pos.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec4 v_tint;
out vec4 color;
void main() { color = v_tint; }
)";

struct QuadInstance {
  float rect[4];
  float background[4];
  float border[4];
  float radius_width[2];
};

struct GlyphInstance {
  float rect[4];
  float uv[4];
  float tint[4];
};

std::expected<GLuint, std::string> compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return std::unexpected(std::string("shader: ") + log);
  }
  return shader;
}

std::expected<GLuint, std::string> link(const char* vertex, const char* fragment) {
  auto vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) return std::unexpected(fs.error());
  GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    return std::unexpected(std::string("program: ") + log);
  }
  return program;
}

void copy_color(float* out, Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

}  // namespace

struct Backend::Impl {
  GLuint quad_program = 0, glyph_program = 0, mesh_program = 0;
  GLuint quad_vao = 0, glyph_vao = 0, mesh_vao = 0;
  GLuint corner_buffer = 0, quad_buffer = 0, glyph_buffer = 0;
  GLuint mesh_vertices = 0, mesh_indices = 0;
  GLuint atlas_texture = 0;
  int atlas_width = 0, atlas_height = 0;
  std::uint64_t atlas_generation = 0;

  std::vector<QuadInstance> quads;
  std::vector<GlyphInstance> glyphs;
  std::vector<float> mesh_scratch;

  // Drawing state while walking a list.
  Size framebuffer;
  float scale = 1;
  std::vector<Vector> translations;
  std::vector<Rectangle> clips;  // framebuffer pixels

  ~Impl() {
    GLuint buffers[] = {corner_buffer, quad_buffer, glyph_buffer, mesh_vertices, mesh_indices};
    glDeleteBuffers(5, buffers);
    GLuint arrays[] = {quad_vao, glyph_vao, mesh_vao};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &atlas_texture);
    glDeleteProgram(quad_program);
    glDeleteProgram(glyph_program);
    glDeleteProgram(mesh_program);
  }

  void setup_instanced(GLuint vao, GLuint instances, std::initializer_list<int> sizes,
                       GLsizei stride) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, corner_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    GLuint location = 1;
    std::size_t offset = 0;
    for (int size : sizes) {
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
      glVertexAttribDivisor(location, 1);
      offset += sizeof(float) * size;
      ++location;
    }
  }

  Vector translation() const { return translations.empty() ? Vector{} : translations.back(); }

  void apply_clip() {
    if (clips.empty()) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    const Rectangle& c = clips.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(c.x), static_cast<GLint>(framebuffer.height - c.bottom()),
              static_cast<GLsizei>(c.width), static_cast<GLsizei>(c.height));
  }

  void flush_quads() {
    if (quads.empty()) return;
    glUseProgram(quad_program);
    glBindVertexArray(quad_vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadInstance)),
                 quads.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
    quads.clear();
  }

  void upload_atlas(typeset::Atlas& atlas) {
    glBindTexture(GL_TEXTURE_2D, atlas_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.generation != atlas_generation || atlas.width != atlas_width ||
        atlas.height != atlas_height) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.pixels.data());
      atlas_generation = atlas.generation;
      atlas_width = atlas.width;
      atlas_height = atlas.height;
    } else if (atlas.dirty_bottom > atlas.dirty_top) {
      glTexSubImage2D(
          GL_TEXTURE_2D, 0, 0, atlas.dirty_top, atlas.width, atlas.dirty_bottom - atlas.dirty_top,
          GL_RED, GL_UNSIGNED_BYTE,
          atlas.pixels.data() + static_cast<std::size_t>(atlas.dirty_top) * atlas.width);
    }
    atlas.dirty_top = atlas.dirty_bottom = 0;
  }

  void flush_glyphs(typeset::Engine& text) {
    if (glyphs.empty()) return;
    upload_atlas(text.atlas());
    glUseProgram(glyph_program);
    glUniform2f(glGetUniformLocation(glyph_program, "atlas_size"), static_cast<float>(atlas_width),
                static_cast<float>(atlas_height));
    glBindVertexArray(glyph_vao);
    glBindBuffer(GL_ARRAY_BUFFER, glyph_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glyphs.size() * sizeof(GlyphInstance)),
                 glyphs.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(glyphs.size()));
    glyphs.clear();
  }

  void flush(typeset::Engine& text) {
    flush_quads();
    flush_glyphs(text);
  }

  void add_quad(const Quad& q) {
    Vector t = translation();
    Rectangle b = q.bounds.translate(t);
    QuadInstance i{};
    i.rect[0] = b.x * scale;
    i.rect[1] = b.y * scale;
    i.rect[2] = b.width * scale;
    i.rect[3] = b.height * scale;
    copy_color(i.background, q.background);
    copy_color(i.border, q.border_color);
    i.radius_width[0] = std::max(0.0f, q.border_radius) * scale;
    i.radius_width[1] = std::max(0.0f, q.border_width) * scale;
    if (!std::isfinite(i.radius_width[0])) i.radius_width[0] = 0;
    if (!std::isfinite(i.radius_width[1])) i.radius_width[1] = 0;
    quads.push_back(i);
  }

  void add_text(const DisplayList& list, const TextRun& run, typeset::Engine& text) {
    float max_width = run.wrap ? run.bounds.width : kUnbounded;
    auto block = text.layout(list.text(run), run.font, run.size, max_width, run.secret);
    Vector t = translation();
    Rectangle box = run.bounds.translate(t);
    float pixel_size = run.size * scale;
    for (std::size_t li = 0; li < block->lines.size(); ++li) {
      const auto& line = block->lines[li];
      Point origin = typeset::line_origin(*block, li, box, run.horizontal, run.vertical);
      float left = origin.x, baseline = origin.y;
      for (std::uint32_t gi = line.first; gi < line.first + line.count; ++gi) {
        const auto& g = block->glyphs[gi];
        const auto* image = text.glyph(g.face, g.index, pixel_size);
        if (!image) continue;
        float pen_x = std::round((left + g.x) * scale);
        float pen_y = std::round((baseline + g.y) * scale);
        GlyphInstance i{};
        i.rect[0] = pen_x + image->left;
        i.rect[1] = pen_y - image->top;
        i.rect[2] = image->width;
        i.rect[3] = image->height;
        i.uv[0] = image->x;
        i.uv[1] = image->y;
        i.uv[2] = image->width;
        i.uv[3] = image->height;
        copy_color(i.tint, run.color);
        glyphs.push_back(i);
      }
    }
  }

  void draw_mesh(const Mesh& mesh) {
    const MeshData& data = *mesh.data;
    mesh_scratch.clear();
    mesh_scratch.reserve(data.vertices.size() * 6);
    for (const auto& v : data.vertices) {
      mesh_scratch.insert(mesh_scratch.end(),
                          {v.x, v.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    // Indices pointing past the vertices would read out of bounds on some drivers.
    for (auto index : data.indices)
      if (index >= data.vertices.size()) return;
    glUseProgram(mesh_program);
    Vector t = translation();
    glUniform3f(glGetUniformLocation(mesh_program, "transform"), t.x, t.y, scale);
    glBindVertexArray(mesh_vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_scratch.size() * sizeof(float)),
                 mesh_scratch.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(data.indices.size()), GL_UNSIGNED_INT,
                   nullptr);
  }

  void draw_layer(const DisplayList& list, Layer layer, typeset::Engine& text) {
    translations.clear();
    clips.clear();
    apply_clip();
    for (const auto& p : list.layer(layer)) {
      if (const auto* q = std::get_if<Quad>(&p)) {
        if (!glyphs.empty()) flush_glyphs(text);
        add_quad(*q);
      } else if (const auto* t = std::get_if<TextRun>(&p)) {
        if (!quads.empty()) flush_quads();
        add_text(list, *t, text);
      } else if (const auto* m = std::get_if<Mesh>(&p)) {
        flush(text);
        if (m->data) draw_mesh(*m);
      } else if (const auto* c = std::get_if<PushClip>(&p)) {
        flush(text);
        Rectangle b = c->bounds.translate(translation());
        Rectangle px{std::floor(b.x * scale), std::floor(b.y * scale), std::ceil(b.width * scale),
                     std::ceil(b.height * scale)};
        clips.push_back(clips.empty() ? px : clips.back().intersection(px));
        apply_clip();
      } else if (std::holds_alternative<PopClip>(p)) {
        flush(text);
        if (!clips.empty()) clips.pop_back();
        apply_clip();
      } else if (const auto* tr = std::get_if<PushTranslate>(&p)) {
        translations.push_back(translation() + tr->offset);
      } else if (std::holds_alternative<PopTranslate>(p)) {
        if (!translations.empty()) translations.pop_back();
      }
    }
    flush(text);
    glDisable(GL_SCISSOR_TEST);
  }
};

Backend::Backend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Backend::~Backend() = default;

std::expected<std::unique_ptr<Backend>, std::string> Backend::create() {
  if (epoxy_gl_version() < 33) return std::unexpected(std::string("OpenGL 3.3 is not available"));
  auto impl = std::make_unique<Impl>();
  auto quad = link(kQuadVertex, kQuadFragment);
  if (!quad) return std::unexpected(quad.error());
  impl->quad_program = *quad;
  auto glyph = link(kGlyphVertex, kGlyphFragment);
  if (!glyph) return std::unexpected(glyph.error());
  impl->glyph_program = *glyph;
  auto mesh = link(kMeshVertex, kMeshFragment);
  if (!mesh) return std::unexpected(mesh.error());
  impl->mesh_program = *mesh;

  GLuint buffers[5];
  glGenBuffers(5, buffers);
  impl->corner_buffer = buffers[0];
  impl->quad_buffer = buffers[1];
  impl->glyph_buffer = buffers[2];
  impl->mesh_vertices = buffers[3];
  impl->mesh_indices = buffers[4];
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, impl->corner_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

  GLuint arrays[3];
  glGenVertexArrays(3, arrays);
  impl->quad_vao = arrays[0];
  impl->glyph_vao = arrays[1];
  impl->mesh_vao = arrays[2];
  impl->setup_instanced(impl->quad_vao, impl->quad_buffer, {4, 4, 4, 2}, sizeof(QuadInstance));
  impl->setup_instanced(impl->glyph_vao, impl->glyph_buffer, {4, 4, 4}, sizeof(GlyphInstance));
  glBindVertexArray(impl->mesh_vao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->mesh_vertices);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &impl->atlas_texture);
  glBindTexture(GL_TEXTURE_2D, impl->atlas_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (GLenum error = glGetError(); error != GL_NO_ERROR)
    return std::unexpected("OpenGL error " + std::to_string(error) + " during set-up");
  return std::unique_ptr<Backend>(new Backend(std::move(impl)));
}

void Backend::draw(const DisplayList& list, typeset::Engine& text, Size framebuffer, float scale,
                   Color background) {
  auto& d = *impl_;
  d.framebuffer = framebuffer;
  d.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
  glViewport(0, 0, static_cast<GLsizei>(framebuffer.width),
             static_cast<GLsizei>(framebuffer.height));
  glClearColor(background.r, background.g, background.b, background.a);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_MULTISAMPLE);
  for (GLuint program : {d.quad_program, d.glyph_program, d.mesh_program}) {
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "viewport"), std::max(1.0f, framebuffer.width),
                std::max(1.0f, framebuffer.height));
  }
  glUseProgram(d.glyph_program);
  glUniform1i(glGetUniformLocation(d.glyph_program, "atlas"), 0);
  glActiveTexture(GL_TEXTURE0);
  d.draw_layer(list, Layer::Base, text);
  d.draw_layer(list, Layer::Overlay, text);
}

}  // namespace ui::gl
