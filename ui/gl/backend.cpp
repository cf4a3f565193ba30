#include "ui/gl/backend.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "ui/gl/shaders.hpp"
#include "ui/gl/software_renderer.hpp"
#include "ui/typeset/engine.hpp"

namespace ui::gl {
namespace {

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

constexpr int kMeshFloats = 6;  // x, y, r, g, b, a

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

// The pixels a rectangle of framebuffer coordinates touches, `margin` more on every side; the
// whole plane when it is not finite.
PixelRect covering(float left, float top, float right, float bottom, int margin) {
  constexpr float kLimit = 1 << 24;
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom)))
    return {-(1 << 24), -(1 << 24), 1 << 25, 1 << 25};
  const auto lo = [&](float v) {
    return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit)));
  };
  const auto hi = [&](float v) {
    return static_cast<int>(std::ceil(std::clamp(v, -kLimit, kLimit)));
  };
  const int x = lo(left) - margin, y = lo(top) - margin;
  return {x, y, hi(right) + margin - x, hi(bottom) + margin - y};
}

// A run of primitives of one kind under one clip, drawn with one call where the whole window is
// drawn.
struct Batch {
  enum class Kind : std::uint8_t { Quads, Glyphs, Mesh };
  Kind kind = Kind::Quads;
  bool clipped = false;
  PixelRect clip;
  Vector translation;  // mesh: the logical offset of its vertices
};

// Where frames are drawn and how they reach the screen.
enum class Mode : std::uint8_t {
  // A hardware renderer: in a (multisampled) framebuffer of our own that keeps the frame, copied
  // to the window's and swapped.
  OwnFramebuffer,
  // A software renderer whose window shows parts of its back buffer: there, only the changed
  // parts are drawn and shown. A copy of the whole frame would cost as much as drawing it.
  WindowBackBuffer,
  // Otherwise: every frame whole, in the window's back buffer, swapped.
  WholeFrames,
};

// A framebuffer of the backend's own that keeps the frame from one draw to the next.
struct Target {
  GLuint framebuffer = 0;
  GLuint color = 0;
  int width = 0;
  int height = 0;
  int samples = 0;

  void release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (color) glDeleteRenderbuffers(1, &color);
    framebuffer = color = 0;
    width = height = samples = 0;
  }

  // Storage of `w` x `h` pixels with `wanted` samples, or one when the driver cannot; false when
  // it cannot make one at all.
  bool make(int w, int h, int wanted) {
    release();
    for (int s : {wanted, 0}) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
      const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      if (complete) {
        width = w;
        height = h;
        samples = s;
        return true;
      }
      release();
      if (s == 0) break;
    }
    return false;
  }
};

// The colour as the framebuffer's 8 bits a channel hold it. A channel halfway between two of
// those values may round either way, depending on how the renderer sets a pixel: a software one
// fills a block of pixels a triangle covers whole by another path than a clear or a block's
// edge, so the parts drawn again would be set to a background a shade off the rest.
Color in_eight_bits(Color c) {
  const auto channel = [](float v) {
    return std::round(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255) / 255;
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace

struct Backend::Impl {
  GLuint quad_program = 0, glyph_program = 0, mesh_program = 0;
  GLuint quad_vao = 0, glyph_vao = 0, mesh_vao = 0;
  GLuint corner_buffer = 0, quad_buffer = 0, glyph_buffer = 0;
  GLuint mesh_vertices = 0, mesh_indices = 0;
  std::size_t capacities[4] = {};  // of the quad, glyph, vertex and index buffers, in bytes
  GLuint atlas_texture = 0;
  GLint quad_viewport = -1, glyph_viewport = -1, mesh_viewport = -1;
  GLint glyph_atlas = -1, glyph_atlas_size = -1, mesh_transform = -1;
  int atlas_width = 0, atlas_height = 0;
  std::uint64_t atlas_generation = std::numeric_limits<std::uint64_t>::max();
  int wanted_samples = 0;
  Mode mode = Mode::WholeFrames;
  Target target;                        // the own framebuffer's
  int kept_width = 0, kept_height = 0;  // the size of the frame kept where it is drawn
  bool window_lost = false;             // the window's back buffer lost the frame kept there

  // The frame being recorded: its instances, meshes and batches.
  std::vector<QuadInstance> quads;
  std::vector<GlyphInstance> glyphs;
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Batch> batches;
  bool batch_open = false;  // whether what follows may join the last batch
  // Where each item of the summary lies among its batch's instances (quads, glyphs) or indices
  // (meshes): a part of the window is drawn with the instances of the items that reach it.
  struct Span {
    std::uint32_t batch = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  std::vector<Span> spans;
  Span span;   // the item being recorded
  Span fills;  // the indices of the triangles that set the parts drawn again to the background

  // What the frame draws, summarised for the next one: the item being recorded (a quad, a text
  // run or a mesh) and the segment it goes in.
  FrameSummary summary, previous;
  bool has_previous = false;
  Digest item, segment;
  PixelRect item_bounds;
  bool segment_open = false;
  std::vector<PixelRect> damaged;
  std::vector<std::uint16_t> damage_scratch;

  // Drawing state while walking a list.
  Size framebuffer;
  float scale = 1;
  std::vector<Vector> translations;
  std::vector<PixelRect> clips;
  PixelRect scissor_set{-1, -1, -1, -1};
  GLuint program_bound = 0;

  ~Impl() {
    target.release();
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
    for (std::size_t i = 0; i < sizes.size(); ++i, ++location) {
      glEnableVertexAttribArray(location);
      glVertexAttribDivisor(location, 1);
    }
    point_instances(vao, instances, sizes, stride, 0);
  }

  // Points the per-instance attributes of `vao` at the instances from `first` on: GL 3.3 has no
  // base instance, so each batch moves the attributes' offsets instead.
  static void point_instances(GLuint vao, GLuint instances, std::initializer_list<int> sizes,
                              GLsizei stride, std::uint32_t first) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    GLuint location = 1;
    std::size_t offset = static_cast<std::size_t>(first) * static_cast<std::size_t>(stride);
    for (int size : sizes) {
      glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
      offset += sizeof(float) * size;
      ++location;
    }
  }

  // ---- recording ----

  Vector translation() const { return translations.empty() ? Vector{} : translations.back(); }

  // Puts the next primitive of `kind` in the last batch when it is of that kind under the same
  // clip (and, for meshes, the same offset), else in a new one.
  void join_batch(Batch::Kind kind, Vector offset = {}) {
    if (batch_open && !batches.empty()) {
      const Batch& last = batches.back();
      if (last.kind == kind && (kind != Batch::Kind::Mesh || last.translation == offset)) return;
    }
    Batch b;
    b.kind = kind;
    b.clipped = !clips.empty();
    if (b.clipped) b.clip = clips.back();
    b.translation = offset;
    batches.push_back(b);
    batch_open = true;
  }

  // ---- the frame's summary ----

  void open_segment(bool region, PixelRect bounds) {
    close_segment();
    summary.segments.push_back(
        {region, bounds, static_cast<std::uint32_t>(summary.items.size()), 0, 0});
    segment = Digest{};
    segment_open = true;
  }

  void close_segment() {
    if (!segment_open) return;
    auto& closed = summary.segments.back();
    closed.digest = segment.value();
    // A run between regions reaches as far as its items do.
    if (!closed.region)
      for (std::uint32_t k = closed.first; k < closed.first + closed.count; ++k)
        closed.bounds = closed.bounds.united(summary.items[k].bounds);
    segment_open = false;
  }

  // An item draws under the clip in force when it begins.
  void begin_item() {
    item = Digest{};
    item_bounds = {};
    span = {};
    if (!clips.empty()) item.add(clips.back());
  }

  // The item's instances (or indices) from `first` on, in the last batch.
  void spans_to(std::size_t first, std::size_t end) {
    span = {static_cast<std::uint32_t>(batches.size() - 1), static_cast<std::uint32_t>(first),
            static_cast<std::uint32_t>(end - first)};
  }

  PixelRect clipped(PixelRect bounds) const {
    return clips.empty() ? bounds : bounds.intersection(clips.back());
  }

  // Ends the item begun last; a text run's glyphs are the pieces from `first_piece` on.
  void end_item(std::size_t first_piece) {
    if (!segment_open) open_segment(false, {});
    FrameSummary::Item done;
    done.digest = item.value();
    done.bounds = clipped(item_bounds);
    done.first_piece = static_cast<std::uint32_t>(first_piece);
    done.piece_count = static_cast<std::uint32_t>(summary.pieces.size() - first_piece);
    summary.items.push_back(done);
    spans.push_back(span);
    segment.add(static_cast<const FrameSummary::Piece&>(done));
    ++summary.segments.back().count;
  }

  void add_quad(const Quad& q) {
    const Vector t = translation();
    const Rectangle b = q.bounds.translate(t);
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
    join_batch(Batch::Kind::Quads);
    // The shader draws a pixel of room around the quad for its smoothed edge.
    const PixelRect touched =
        covering(i.rect[0], i.rect[1], i.rect[0] + i.rect[2], i.rect[1] + i.rect[3], 1);
    quads.push_back(i);
    begin_item();
    spans_to(quads.size() - 1, quads.size());
    item.add(i);
    item_bounds = touched;
    end_item(summary.pieces.size());
  }

  void add_text(const DisplayList& list, const TextRun& run, typeset::Engine& text) {
    const float max_width = run.wrap ? run.bounds.width : kUnbounded;
    auto block = text.layout(list.text(run), run.font, run.size, max_width, run.secret);
    const Rectangle box = run.bounds.translate(translation());
    const float pixel_size = run.size * scale;
    begin_item();
    const std::size_t first_piece = summary.pieces.size();
    const std::size_t first_glyph = glyphs.size();
    for (std::size_t li = 0; li < block->lines.size(); ++li) {
      const auto& line = block->lines[li];
      const Point origin = typeset::line_origin(*block, li, box, run.horizontal, run.vertical);
      for (std::uint32_t gi = line.first; gi < line.first + line.count; ++gi) {
        const auto& g = block->glyphs[gi];
        const auto* image = text.glyph(g.face, g.index, pixel_size);
        if (!image) continue;
        const float pen_x = std::round((origin.x + g.x) * scale);
        const float pen_y = std::round((origin.y + g.y) * scale);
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
        join_batch(Batch::Kind::Glyphs);
        const PixelRect touched =
            covering(i.rect[0], i.rect[1], i.rect[0] + i.rect[2], i.rect[1] + i.rect[3], 0);
        glyphs.push_back(i);
        Digest glyph;
        glyph.add(i);
        summary.pieces.push_back({glyph.value(), clipped(touched)});
        item.add(glyph.value());
        item_bounds = item_bounds.united(touched);
      }
    }
    // A run's glyphs join one batch: nothing else comes between them.
    if (glyphs.size() > first_glyph) spans_to(first_glyph, glyphs.size());
    end_item(first_piece);
  }

  void add_mesh(const MeshData& data) {
    begin_item();
    record_mesh(data);
    end_item(summary.pieces.size());
  }

  void record_mesh(const MeshData& data) {
    // Indices pointing past the vertices would read out of bounds on some drivers.
    for (auto index : data.indices)
      if (index >= data.vertices.size()) return;
    if (data.indices.empty()) return;
    const Vector t = translation();
    join_batch(Batch::Kind::Mesh, t);
    const auto base = static_cast<std::uint32_t>(vertices.size() / kMeshFloats);
    float left = std::numeric_limits<float>::infinity(), top = left;
    float right = -left, bottom = -left;
    for (const auto& v : data.vertices) {
      vertices.insert(vertices.end(), {v.x, v.y, v.color.r, v.color.g, v.color.b, v.color.a});
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
    for (auto index : data.indices) indices.push_back(base + index);
    spans_to(indices.size() - data.indices.size(), indices.size());
    item_bounds = covering((left + t.x) * scale, (top + t.y) * scale, (right + t.x) * scale,
                           (bottom + t.y) * scale, 1);
    item.add(t);
    item.add(data.vertices.data(), data.vertices.size() * sizeof(MeshVertex));
    item.add(data.indices.data(), data.indices.size() * sizeof(std::uint32_t));
  }

  void record_layer(const DisplayList& list, Layer layer, typeset::Engine& text) {
    translations.clear();
    clips.clear();
    batch_open = false;
    for (const auto& p : list.layer(layer)) {
      if (const auto* q = std::get_if<Quad>(&p)) {
        add_quad(*q);
      } else if (const auto* t = std::get_if<TextRun>(&p)) {
        add_text(list, *t, text);
      } else if (const auto* m = std::get_if<Mesh>(&p)) {
        if (m->data) add_mesh(*m->data);
      } else if (const auto* c = std::get_if<PushClip>(&p)) {
        const Rectangle b = c->bounds.translate(translation());
        const PixelRect px = covering(std::floor(b.x * scale), std::floor(b.y * scale),
                                      std::floor(b.x * scale) + std::ceil(b.width * scale),
                                      std::floor(b.y * scale) + std::ceil(b.height * scale), 0);
        clips.push_back(clips.empty() ? px : clips.back().intersection(px));
        // A top-level clip opens a region: a pane, a bar.
        if (clips.size() == 1) open_segment(true, clips.back());
        batch_open = false;
      } else if (std::holds_alternative<PopClip>(p)) {
        if (!clips.empty()) clips.pop_back();
        if (clips.empty()) close_segment();
        batch_open = false;
      } else if (const auto* tr = std::get_if<PushTranslate>(&p)) {
        translations.push_back(translation() + tr->offset);
      } else if (std::holds_alternative<PopTranslate>(p)) {
        if (!translations.empty()) translations.pop_back();
      }
    }
    // A region left open ends with its layer.
    if (!clips.empty()) close_segment();
  }

  void record(const DisplayList& list, typeset::Engine& text, Color background) {
    // A full atlas starts afresh and loses the places of glyphs recorded before: record again,
    // once, with the glyphs placed anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::uint64_t restarts = text.atlas().restarts;
      quads.clear();
      glyphs.clear();
      vertices.clear();
      indices.clear();
      batches.clear();
      spans.clear();
      summary.clear();
      segment_open = false;
      record_layer(list, Layer::Base, text);
      record_layer(list, Layer::Overlay, text);
      if (text.atlas().restarts == restarts) break;
    }
    close_segment();
    // A restarted atlas may hold another glyph where an unchanged item reads one.
    Digest whole;
    whole.add(framebuffer);
    whole.add(scale);
    whole.add(background);
    whole.add(text.atlas().restarts);
    summary.whole = whole.value();
  }

  // ---- drawing ----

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

  // Puts `data` at the start of `buffer`, whose storage holds `capacity` bytes. The storage is
  // made again only when the data outgrows it or needs less than a quarter of it: a software
  // renderer makes new storage of fresh pages, which costs more than writing the data.
  template <class T>
  static void upload(GLenum kind, GLuint buffer, std::size_t& capacity,
                     const std::vector<T>& data) {
    if (data.empty()) return;
    const std::size_t bytes = data.size() * sizeof(T);
    glBindBuffer(kind, buffer);
    if (bytes > capacity || bytes < capacity / 4) {
      capacity = std::bit_ceil(bytes);
      glBufferData(kind, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(kind, 0, static_cast<GLsizeiptr>(bytes), data.data());
  }

  // The state every frame starts from, and the frame's instances and meshes in their buffers.
  void prepare(typeset::Engine& text, Color background) {
    glViewport(0, 0, static_cast<GLsizei>(framebuffer.width),
               static_cast<GLsizei>(framebuffer.height));
    glClearColor(background.r, background.g, background.b, background.a);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_SCISSOR_TEST);
    scissor_set = {-1, -1, -1, -1};
    const float w = std::max(1.0f, framebuffer.width), h = std::max(1.0f, framebuffer.height);
    glUseProgram(quad_program);
    glUniform2f(quad_viewport, w, h);
    glUseProgram(mesh_program);
    glUniform2f(mesh_viewport, w, h);
    glUseProgram(glyph_program);
    glUniform2f(glyph_viewport, w, h);
    glUniform1i(glyph_atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    if (!glyphs.empty()) {
      upload_atlas(text.atlas());
      glUniform2f(glyph_atlas_size, static_cast<float>(atlas_width),
                  static_cast<float>(atlas_height));
    }
    program_bound = glyph_program;
    upload(GL_ARRAY_BUFFER, quad_buffer, capacities[0], quads);
    upload(GL_ARRAY_BUFFER, glyph_buffer, capacities[1], glyphs);
    upload(GL_ARRAY_BUFFER, mesh_vertices, capacities[2], vertices);
    glBindVertexArray(mesh_vao);
    upload(GL_ELEMENT_ARRAY_BUFFER, mesh_indices, capacities[3], indices);
  }

  void scissor(const PixelRect& r) {
    if (r == scissor_set) return;
    scissor_set = r;
    glScissor(r.x, static_cast<GLint>(framebuffer.height) - r.bottom(), r.width, r.height);
  }

  void use(GLuint program) {
    if (program == program_bound) return;
    glUseProgram(program);
    program_bound = program;
  }

  // Draws `count` of the batch's instances (or indices) from `first` on.
  void draw_batch(const Batch& b, std::uint32_t first, std::uint32_t count) {
    switch (b.kind) {
      case Batch::Kind::Quads:
        use(quad_program);
        point_instances(quad_vao, quad_buffer, {4, 4, 4, 2}, sizeof(QuadInstance), first);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
        break;
      case Batch::Kind::Glyphs:
        use(glyph_program);
        glBindTexture(GL_TEXTURE_2D, atlas_texture);
        point_instances(glyph_vao, glyph_buffer, {4, 4, 4}, sizeof(GlyphInstance), first);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
        break;
      case Batch::Kind::Mesh:
        use(mesh_program);
        glUniform3f(mesh_transform, b.translation.x, b.translation.y, scale);
        glBindVertexArray(mesh_vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t{first} * sizeof(std::uint32_t)));
        break;
    }
  }

  // Appends to the meshes two triangles over each part to draw again, in the background's colour
  // (in framebuffer pixels); `fills` names their indices.
  void add_fills(const std::vector<PixelRect>& parts, Color background) {
    fills = {0, static_cast<std::uint32_t>(indices.size()), 0};
    for (const PixelRect& r : parts) {
      const auto base = static_cast<std::uint32_t>(vertices.size() / kMeshFloats);
      const float left = static_cast<float>(r.x), top = static_cast<float>(r.y);
      const float right = static_cast<float>(r.right()), bottom = static_cast<float>(r.bottom());
      for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top},
                                 std::pair{right, bottom}, std::pair{left, bottom}})
        vertices.insert(vertices.end(),
                        {x, y, background.r, background.g, background.b, background.a});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    fills.count = static_cast<std::uint32_t>(indices.size()) - fills.first;
  }

  // Sets the parts to draw again to the background, in one call: a clear of each costs more on a
  // software renderer, which clears a part of the window by drawing it. Their edges lie on pixel
  // edges, so the triangles cover their pixels exactly.
  void fill() {
    scissor({0, 0, static_cast<int>(framebuffer.width), static_cast<int>(framebuffer.height)});
    use(mesh_program);
    glUniform3f(mesh_transform, 0, 0, 1);
    glBindVertexArray(mesh_vao);
    glDisable(GL_BLEND);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(fills.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(std::size_t{fills.first} * sizeof(std::uint32_t)));
    glEnable(GL_BLEND);
  }

  // Draws into `area`, in order, the items that reach it: of each batch, the run of instances from
  // the first such item's to the last's. The renderer then processes the vertices of what shows
  // in the area, not of every batch that touches it.
  void redraw(const PixelRect& area) {
    const auto& items = summary.items;
    Span run{};
    const auto flush = [&] {
      if (run.count == 0) return;
      const Batch& b = batches[run.batch];
      const PixelRect cut = b.clipped ? b.clip.intersection(area) : area;
      if (cut.empty()) return;
      scissor(cut);
      draw_batch(b, run.first, run.count);
    };
    for (const auto& segment : summary.segments) {
      if (segment.bounds.intersection(area).empty()) continue;
      for (std::uint32_t k = segment.first; k < segment.first + segment.count; ++k) {
        const Span& s = spans[k];
        if (s.count == 0 || items[k].bounds.intersection(area).empty()) continue;
        if (run.count > 0 && s.batch == run.batch) {
          run.count = s.first + s.count - run.first;
        } else {
          flush();
          run = s;
        }
      }
    }
    flush();
  }

  // Copies the drawing to the window's framebuffer (resolving its samples).
  void present() {
    glDisable(GL_SCISSOR_TEST);
    if (mode != Mode::OwnFramebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

Backend::Backend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Backend::~Backend() = default;

std::expected<std::unique_ptr<Backend>, std::string> Backend::create(const Options& options) {
  if (epoxy_gl_version() < 33) return std::unexpected(std::string("OpenGL 3.3 is not available"));
  auto impl = std::make_unique<Impl>();
  auto quad = link(shaders::kQuadVertex, shaders::kQuadFragment);
  if (!quad) return std::unexpected(quad.error());
  impl->quad_program = *quad;
  auto glyph = link(shaders::kGlyphVertex, shaders::kGlyphFragment);
  if (!glyph) return std::unexpected(glyph.error());
  impl->glyph_program = *glyph;
  auto mesh = link(shaders::kMeshVertex, shaders::kMeshFragment);
  if (!mesh) return std::unexpected(mesh.error());
  impl->mesh_program = *mesh;
  impl->quad_viewport = glGetUniformLocation(impl->quad_program, "viewport");
  impl->glyph_viewport = glGetUniformLocation(impl->glyph_program, "viewport");
  impl->glyph_atlas = glGetUniformLocation(impl->glyph_program, "atlas");
  impl->glyph_atlas_size = glGetUniformLocation(impl->glyph_program, "atlas_size");
  impl->mesh_viewport = glGetUniformLocation(impl->mesh_program, "viewport");
  impl->mesh_transform = glGetUniformLocation(impl->mesh_program, "transform");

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
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kMeshFloats * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kMeshFloats * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->mesh_indices);
  glBindVertexArray(0);

  glGenTextures(1, &impl->atlas_texture);
  glBindTexture(GL_TEXTURE_2D, impl->atlas_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  const bool software = options.software.value_or(is_software_renderer(renderer ? renderer : ""));
  impl->wanted_samples = software ? 0 : std::clamp(options.samples, 0, std::max(0, max_samples));
  impl->mode = !software                    ? Mode::OwnFramebuffer
               : options.window_shows_parts ? Mode::WindowBackBuffer
                                            : Mode::WholeFrames;
  if (GLenum error = glGetError(); error != GL_NO_ERROR)
    return std::unexpected("OpenGL error " + std::to_string(error) + " during set-up");
  return std::unique_ptr<Backend>(new Backend(std::move(impl)));
}

void Backend::draw(const DisplayList& list, typeset::Engine& text, Size framebuffer, float scale,
                   Color wanted_background) {
  auto& d = *impl_;
  const Color background = in_eight_bits(wanted_background);
  d.framebuffer = framebuffer;
  d.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
  d.damaged.clear();
  const int width = static_cast<int>(framebuffer.width);
  const int height = static_cast<int>(framebuffer.height);
  if (width <= 0 || height <= 0) return;

  // A new size loses what was kept.
  const bool resized = d.kept_width != width || d.kept_height != height;
  if (resized && d.mode == Mode::OwnFramebuffer && !d.target.make(width, height, d.wanted_samples))
    d.mode = Mode::WholeFrames;
  d.kept_width = width;
  d.kept_height = height;

  d.record(list, text, background);
  const bool lost =
      d.mode == Mode::WholeFrames || (d.mode == Mode::WindowBackBuffer && d.window_lost);
  const bool keep = d.has_previous && !resized && !lost;
  d.window_lost = false;
  damage(keep ? &d.previous : nullptr, d.summary, PixelRect{0, 0, width, height}, d.damaged,
         d.damage_scratch);

  glBindFramebuffer(GL_FRAMEBUFFER, d.mode == Mode::OwnFramebuffer ? d.target.framebuffer : 0);
  if (!d.damaged.empty()) {
    const PixelRect window{0, 0, width, height};
    const bool whole = d.damaged.size() == 1 && d.damaged.front() == window;
    if (!whole) d.add_fills(d.damaged, background);
    d.prepare(text, background);
    if (whole) {
      d.scissor(window);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      d.fill();
    }
    for (const PixelRect& area : d.damaged) d.redraw(area);
    glBindVertexArray(0);
  }
  d.present();
  std::swap(d.previous, d.summary);
  d.has_previous = true;
}

void Backend::window_lost_frame() { impl_->window_lost = true; }

int Backend::samples() const {
  return impl_->mode == Mode::OwnFramebuffer ? impl_->target.samples : 0;
}

bool Backend::shows_parts() const { return impl_->mode == Mode::WindowBackBuffer; }

const std::vector<PixelRect>& Backend::redrawn() const { return impl_->damaged; }

}  // namespace ui::gl
