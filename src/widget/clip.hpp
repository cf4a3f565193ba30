#pragma once
// Draws its content cut to the content's own bounds: a one-line text longer than the room it is
// given (a pane title in a narrow pane) ends cleanly at its edge instead of running over what
// lies beside it. Layout, events and tests see the content unchanged.
#include <optional>

#include "ui/widget/wrapper.hpp"

namespace widget {

template <class M>
class Clip final : public ui::Wrapper<M> {
 public:
  using ui::Wrapper<M>::Wrapper;

  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    // The size the content wants does not depend on the limits: measured once, and before the
    // real layout, so that the content's last layout is the one it draws with.
    if (!natural_) natural_ = this->content().layout(renderer, ui::Limits::none()).size();
    return ui::Wrapper<M>::layout(renderer, limits);
  }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    // Most contents fit: those draw without a clip, which would cost the renderer a batch.
    const ui::Rectangle bounds = layout.bounds();
    if (natural_ && natural_->width <= bounds.width && natural_->height <= bounds.height)
      return ui::Wrapper<M>::draw(renderer, defaults, layout, cursor, viewport);
    ui::MouseInteraction interaction = ui::MouseInteraction::Idle;
    renderer.with_clip(bounds, [&] {
      interaction = ui::Wrapper<M>::draw(renderer, defaults, layout, cursor, viewport);
    });
    return interaction;
  }

 private:
  std::optional<ui::Size> natural_;  // the content's size with no limits
};

}  // namespace widget
