/*
 * Turns drawing calls into display list entries on the current layer, and leaves font lookup and
 * measuring to the text engine. Unusable quads, texts and meshes are dropped, but a clip or
 * translation with non-finite values is still pushed, in default form, because its pop follows
 * regardless and the two must pair up.
 */
#include "ui/renderer.hpp"

#include <cmath>

#include "ui/typeset/engine.hpp"

namespace ui {
namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Size Renderer::measure(std::string_view content, float size, Font font, Size bounds, bool wrap,
                       bool secret) const {
  float max_width = wrap ? bounds.width : kUnbounded;
  return engine_->measure(content, engine_->resolve(font), size, max_width, secret);
}

FontId Renderer::font_id(Font font) const { return engine_->resolve(font); }

void Renderer::fill_quad(const Quad& quad) {
  // Geometry computed from outside data can be NaN or negative: such quads are skipped.
  if (!quad.bounds.is_finite() || !(quad.bounds.width > 0) || !(quad.bounds.height > 0)) return;
  list_->push(layer_, quad);
}

void Renderer::fill_text(const TextSpec& text) {
  if (!finite(text.bounds.position()) || text.content.empty()) return;
  // The negated comparison also rejects NaN; infinity passes it and needs the second test.
  if (!(text.size > 0) || !std::isfinite(text.size)) return;
  TextRun run;
  run.bounds = text.bounds;
  // A NaN or negative width, such as -5, becomes 0, while an infinite one is kept.
  if (!(run.bounds.width >= 0)) run.bounds.width = 0;
  if (!(run.bounds.height >= 0)) run.bounds.height = 0;
  // The spec only views its text, so the run refers to the list's stored text by offset and byte
  // length.
  run.offset = list_->store_text(text.content, text.secret);
  run.length = static_cast<std::uint32_t>(text.content.size());
  run.color = text.color;
  run.size = text.size;
  run.font = engine_->resolve(text.font);
  run.horizontal = text.horizontal;
  run.vertical = text.vertical;
  run.wrap = text.wrap;
  run.secret = text.secret;
  list_->push(layer_, run);
}

void Renderer::draw_mesh(std::shared_ptr<const MeshData> mesh) {
  if (!mesh || mesh->indices.empty()) return;
  list_->push(layer_, Mesh{std::move(mesh)});
}

void Renderer::push_clip(Rectangle bounds) {
  if (!bounds.is_finite()) bounds = {};
  list_->push(layer_, PushClip{bounds});
}
void Renderer::pop_clip() { list_->push(layer_, PopClip{}); }
void Renderer::push_translate(Vector offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) offset = {};
  list_->push(layer_, PushTranslate{offset});
}
void Renderer::pop_translate() { list_->push(layer_, PopTranslate{}); }

}  // namespace ui
