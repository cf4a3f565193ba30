#pragma once
// Draws its content cut to the content's own bounds: a one-line text longer than the room it is
// given (a pane title in a narrow pane) ends cleanly at its edge instead of running over what
// lies beside it. Layout, events and tests see the content unchanged.
#include <optional>

#include "ui/element.hpp"

namespace widget {

template <class M>
class Clip final : public ui::Widget<M> {
 public:
  explicit Clip(ui::Element<M> content) : content_(std::move(content)) {}

  ui::Length width() const override { return content_->width(); }
  ui::Length height() const override { return content_->height(); }
  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    return content_->layout(renderer, limits);
  }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    // Most contents fit: those draw without a clip, which would cost the renderer a batch.
    const ui::Rectangle bounds = layout.bounds();
    const ui::Size natural =
        content_->layout(renderer, ui::Limits({0, 0}, {ui::kUnbounded, ui::kUnbounded})).size();
    if (natural.width <= bounds.width && natural.height <= bounds.height)
      return content_->draw(renderer, defaults, layout, cursor, viewport);
    ui::MouseInteraction interaction = ui::MouseInteraction::Idle;
    renderer.with_clip(bounds, [&] {
      interaction = content_->draw(renderer, defaults, layout, cursor, viewport);
    });
    return interaction;
  }
  void hash_layout(ui::Hasher& hasher) const override { content_->hash_layout(hasher); }
  void describe(ui::Description& out, ui::Layout layout) const override {
    content_->describe(out, layout);
  }
  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    return content_->on_event(event, layout, cursor, renderer, clipboard, shell);
  }
  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    return content_->overlay(layout);
  }

 private:
  ui::Element<M> content_;
};

}  // namespace widget
