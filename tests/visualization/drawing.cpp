#include "tests/visualization/drawing.hpp"

#include <cstdio>
#include <stdexcept>

#include "ui/typeset/engine.hpp"

namespace fixture {

ui::typeset::Engine& text_engine() {
  static std::unique_ptr<ui::typeset::Engine> engine = [] {
    auto e = std::make_unique<ui::typeset::Engine>();
    for (const EmbeddedFont& font : embedded_fonts())
      if (!e->register_font(font.font.name, font.bytes))
        throw std::runtime_error("font not loaded");
    return e;
  }();
  return *engine;
}

std::vector<ui::Quad> quads(const ui::DisplayList& list) {
  std::vector<ui::Quad> out;
  for (const auto& p : list.layer(ui::Layer::Base))
    if (const auto* q = std::get_if<ui::Quad>(&p)) out.push_back(*q);
  return out;
}

std::vector<DrawnText> drawn_texts(const ui::DisplayList& list) {
  ui::typeset::Engine& engine = text_engine();
  std::vector<DrawnText> out;
  std::vector<ui::Rectangle> clips{{-1e9f, -1e9f, 2e9f, 2e9f}};  // nothing cut yet
  for (const auto& p : list.layer(ui::Layer::Base)) {
    if (const auto* clip = std::get_if<ui::PushClip>(&p)) {
      clips.push_back(clips.back().intersection(clip->bounds));
    } else if (std::holds_alternative<ui::PopClip>(p)) {
      if (clips.size() > 1) clips.pop_back();
    } else if (const auto* run = std::get_if<ui::TextRun>(&p)) {
      const std::string_view content = list.text(*run);
      auto block = engine.layout(content, run->font, run->size, ui::kUnbounded);
      const ui::Point origin =
          ui::typeset::line_origin(*block, 0, run->bounds, run->horizontal, run->vertical);
      const float width = block->lines.empty() ? 0 : block->lines[0].width;
      // Across, where the glyphs go; down, the band the text was given (a table row).
      const ui::Rectangle box{origin.x, run->bounds.y, width, run->bounds.height};
      out.push_back({std::string(content), box, box.intersection(clips.back())});
    }
  }
  return out;
}

namespace {

// Floats in hexadecimal, which writes every bit.
class Line {
 public:
  Line& operator<<(const char* text) {
    out_ += text;
    return *this;
  }
  Line& operator<<(std::string_view text) {
    out_ += text;
    return *this;
  }
  Line& operator<<(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, " %a", value);
    out_ += buffer;
    return *this;
  }
  Line& operator<<(std::uint64_t value) { return *this << " " << std::to_string(value); }
  Line& operator<<(const ui::Rectangle& r) { return *this << r.x << r.y << r.width << r.height; }
  Line& operator<<(const ui::Color& c) { return *this << c.r << c.g << c.b << c.a; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string line_of(const ui::DisplayList& list, const ui::Primitive& primitive) {
  Line line;
  if (const auto* q = std::get_if<ui::Quad>(&primitive)) {
    line << "quad" << q->bounds << q->background << q->border_radius << q->border_width
         << q->border_color;
  } else if (const auto* t = std::get_if<ui::TextRun>(&primitive)) {
    line << "text \"" << list.text(*t) << "\"" << t->bounds << t->color << t->size
         << std::uint64_t{t->font} << std::uint64_t(t->horizontal) << std::uint64_t(t->vertical)
         << std::uint64_t{t->wrap};
  } else if (const auto* m = std::get_if<ui::Mesh>(&primitive)) {
    line << "mesh";
    if (m->data) {
      for (const ui::MeshVertex& v : m->data->vertices) line << v.x << v.y << v.color;
      line << " /";
      for (std::uint32_t i : m->data->indices) line << std::uint64_t{i};
    }
  } else if (const auto* c = std::get_if<ui::PushClip>(&primitive)) {
    line << "clip" << c->bounds;
  } else if (std::holds_alternative<ui::PopClip>(primitive)) {
    line << "end clip";
  } else if (const auto* t = std::get_if<ui::PushTranslate>(&primitive)) {
    line << "translate" << t->offset.x << t->offset.y;
  } else {
    line << "end translate";
  }
  return line.take();
}

}  // namespace

std::vector<std::string> drawing_of(const ui::DisplayList& list) {
  std::vector<std::string> out;
  for (const ui::Layer layer : {ui::Layer::Base, ui::Layer::Overlay}) {
    out.push_back(layer == ui::Layer::Base ? "base layer" : "overlay layer");
    for (const ui::Primitive& p : list.layer(layer)) out.push_back(line_of(list, p));
  }
  return out;
}

}  // namespace fixture
