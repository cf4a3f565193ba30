#pragma once
// The canvas widget: a program draws geometry for the widget's bounds and turns input into
// messages. Programs are rebuilt on every view and borrow their caches from the application's
// state; every mouse and keyboard event reaches them, wherever the pointer is.
#include <concepts>
#include <optional>
#include <utility>
#include <vector>

#include "ui/canvas/cache.hpp"
#include "ui/element.hpp"

namespace ui::canvas {

// What a program needs: draw(bounds, cursor) -> geometries in drawing order, or
// draw(renderer, bounds, cursor) for one that measures its texts while it draws. Optional:
// update(event, bounds, cursor) -> (status, optional message) and
// mouse_interaction(bounds, cursor) -> MouseInteraction.
template <class P>
concept Program = requires(P& p, Rectangle bounds, Point cursor) {
  { p.draw(bounds, cursor) } -> std::convertible_to<std::vector<Geometry>>;
}
|| requires(P& p, const Renderer& renderer, Rectangle bounds, Point cursor) {
  { p.draw(renderer, bounds, cursor) } -> std::convertible_to<std::vector<Geometry>>;
};

// Where `text`'s glyphs reach from its position at the renderer's fonts.
TextExtent text_extent(const Renderer& renderer, const Text& text);
// Whether a text of `extent` at `position` lies whole inside `room` (rounding aside).
bool fits_whole(const TextExtent& extent, Point position, Rectangle room);

// Puts recorded geometry into the display list at the top left of `bounds`. A text is drawn only
// where it fits whole inside the bounds and the geometry's clips in force.
void draw_geometry(Renderer& renderer, const Geometry& geometry, Rectangle bounds);

template <class M, Program P>
class Canvas final : public Widget<M> {
 public:
  explicit Canvas(P program) : program_(std::move(program)) {}

  Canvas& width(Length w) & {
    width_ = w;
    return *this;
  }
  Canvas&& width(Length w) && { return std::move(width(w)); }
  Canvas& height(Length h) & {
    height_ = h;
    return *this;
  }
  Canvas&& height(Length h) && { return std::move(height(h)); }

  Length width() const override { return width_; }
  Length height() const override { return height_; }

  ui::Node layout(Renderer&, const Limits& limits) override {
    Size size = limits.width(width_).height(height_).resolve({0, 0});
    if (!std::isfinite(size.width)) size.width = 0;
    if (!std::isfinite(size.height)) size.height = 0;
    return ui::Node(size);
  }

  MouseInteraction draw(Renderer& renderer, const Defaults&, Layout layout, Point cursor,
                        const Rectangle&) override {
    const Rectangle bounds = layout.bounds();
    // Strokes on the edges and long labels stay inside the widget.
    renderer.with_clip(bounds, [&] {
      for (const Geometry& geometry : layers(renderer, bounds, cursor))
        draw_geometry(renderer, geometry, bounds);
    });
    if constexpr (requires { program_.mouse_interaction(bounds, cursor); }) {
      return program_.mouse_interaction(bounds, cursor);
    } else {
      return MouseInteraction::Idle;
    }
  }

  void hash_layout(Hasher& h) const override { h.write_kind("canvas", width_, height_); }

  void describe(Description& out, Layout layout) const override {
    out.start("canvas", layout.bounds());
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<M>& shell) override {
    if constexpr (requires(const Event& e, Rectangle b, Point c) {
                    {
                      program_.update(e, b, c)
                      } -> std::convertible_to<std::pair<Status, std::optional<M>>>;
                  }) {
      if (std::holds_alternative<window::Event>(event)) return Status::Ignored;
      auto [status, message] = program_.update(event, layout.bounds(), cursor);
      if (message) shell.publish(std::move(*message));
      return status;
    } else {
      (void)event, (void)layout, (void)cursor, (void)shell;
      return Status::Ignored;
    }
  }

 private:
  std::vector<Geometry> layers(const Renderer& renderer, Rectangle bounds, Point cursor) {
    if constexpr (requires { program_.draw(renderer, bounds, cursor); })
      return program_.draw(renderer, bounds, cursor);
    else
      return program_.draw(bounds, cursor);
  }

  P program_;
  Length width_ = Length::Fill;
  Length height_ = Length::Fill;
};

template <class M, Program P>
Canvas<M, P> canvas(P program) {
  return Canvas<M, P>(std::move(program));
}

}  // namespace ui::canvas
