#pragma once
// Shows its content only where the content fits whole: given less width than the content
// needs, it takes no room and draws nothing, so a decoration (the brand's words in the top bar)
// is left out of a narrow window instead of breaking onto one letter per line.
#include <optional>

#include "ui/widget/wrapper.hpp"

namespace widget {

template <class M>
class WhenItFits final : public ui::Wrapper<M> {
 public:
  using ui::Wrapper<M>::Wrapper;

  ui::Length width() const override { return ui::Length::Shrink; }
  ui::Length height() const override { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    const ui::Node natural = this->content().layout(renderer, ui::Limits::none());
    shown_ = natural.size().width <= limits.max().width;
    if (!shown_) return ui::Node(limits.resolve({0, 0}));
    return natural;
  }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    if (!shown_) return ui::MouseInteraction::Idle;
    return ui::Wrapper<M>::draw(renderer, defaults, layout, cursor, viewport);
  }
  void describe(ui::Description& out, ui::Layout layout) const override {
    if (shown_)
      ui::Wrapper<M>::describe(out, layout);
    else
      out.start("space", layout.bounds());
  }
  ui::Status on_event(const ui::Event&, ui::Layout, ui::Point, ui::Renderer&, ui::Clipboard&,
                      ui::Shell<M>&) override {
    return ui::Status::Ignored;  // a decoration: nothing inside it takes input
  }

 private:
  bool shown_ = true;
};

}  // namespace widget
