#pragma once
// The renderer a widget sees: text measurement for layout, and primitives for drawing into a
// display list. It needs no window and no GL, so layout and drawing run in tests as they do on
// screen.
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/display_list.hpp"
#include "ui/font.hpp"
#include "ui/geometry.hpp"
#include "ui/layout.hpp"
#include "ui/text_focus.hpp"

namespace ui {

namespace typeset {
class Engine;
}

inline constexpr float kDefaultTextSize = 16;

struct TextSpec {
  std::string_view content;
  Rectangle bounds;
  Color color = Color::BLACK;
  float size = kDefaultTextSize;
  Font font = Font::DEFAULT;
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  bool wrap = true;
  bool secret = false;  // a password or code: wiped from the list, never in the text cache
};

class Renderer {
 public:
  Renderer(typeset::Engine& engine, DisplayList& list) : engine_(&engine), list_(&list) {}

  typeset::Engine& text_engine() const { return *engine_; }
  DisplayList& list() const { return *list_; }

  // The size of a text block at `size`, wrapped at bounds.width (no wrapping when unbounded or
  // `wrap` is off). A secret is measured without the text cache.
  Size measure(std::string_view content, float size, Font font, Size bounds, bool wrap = true,
               bool secret = false) const;
  FontId font_id(Font font) const;

  void fill_quad(const Quad& quad);
  void fill_text(const TextSpec& text);
  void draw_mesh(std::shared_ptr<const MeshData> mesh);

  void push_clip(Rectangle bounds);
  void pop_clip();
  void push_translate(Vector offset);
  void pop_translate();

  template <class F>
  void with_clip(Rectangle bounds, F&& draw) {
    push_clip(bounds);
    draw();
    pop_clip();
  }
  template <class F>
  void with_translation(Vector offset, F&& draw) {
    push_translate(offset);
    draw();
    pop_translate();
  }
  // Draws above everything of the base layer (menus and other overlays).
  template <class F>
  void with_layer(Layer layer, F&& draw) {
    Layer before = set_layer(layer);
    draw();
    set_layer(before);
  }
  // The view's text-input focus while the view is laid out and routes events; none otherwise
  // (a renderer that only draws).
  TextFocus* text_focus() const { return text_focus_; }
  // Lends `focus` to the widgets; returns what was lent before.
  TextFocus* lend_text_focus(TextFocus* focus) {
    TextFocus* before = text_focus_;
    text_focus_ = focus;
    return before;
  }
  // Whether a text input held the keyboard focus when the event being routed arrived.
  bool text_input_focused() const { return text_focus_ != nullptr && text_focus_->held(); }

  // While an event is routed: the part of the view that shows, in the coordinates the event's
  // pointer has where it is read (a scrolled list's content's own), as drawing is handed it. A
  // widget that leaves out what lies partly outside it when drawing routes by it too, so that
  // nothing it did not draw takes input. None: no bound (outside of routing).
  std::optional<Rectangle> event_viewport() const { return event_viewport_; }
  template <class F>
  auto with_event_viewport(Rectangle viewport, F&& route) {
    struct Restore {
      Renderer& renderer;
      std::optional<Rectangle> before;
      ~Restore() { renderer.event_viewport_ = before; }
    } restore{*this, std::exchange(event_viewport_, viewport)};
    return route();
  }

  // Switches the layer drawing goes to; returns the previous one.
  Layer set_layer(Layer layer) {
    Layer before = layer_;
    layer_ = layer;
    return before;
  }

 private:
  typeset::Engine* engine_;
  DisplayList* list_;
  Layer layer_ = Layer::Base;
  TextFocus* text_focus_ = nullptr;
  std::optional<Rectangle> event_viewport_;
};

}  // namespace ui
