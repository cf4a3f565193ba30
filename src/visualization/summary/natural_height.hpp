#pragma once
// Lays its content out at the content's own height whatever height is left: a row of the summary
// keeps its texts whole in a short pane, the price line above it takes what room remains, and the
// pane's clip cuts what runs past its bottom edge instead of rows being squeezed onto each other.
#include <string_view>

#include "ui/element.hpp"

namespace visualization {

template <class M>
class NaturalHeight final : public ui::Widget<M> {
 public:
  explicit NaturalHeight(ui::Element<M> content) : content_(std::move(content)) {}

  ui::Length width() const override { return content_->width(); }
  ui::Length height() const override { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    return content_->layout(
        renderer, ui::Limits({limits.min().width, 0}, {limits.max().width, ui::kUnbounded}));
  }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    return content_->draw(renderer, defaults, layout, cursor, viewport);
  }
  void hash_layout(ui::Hasher& hasher) const override {
    hasher.write(std::string_view("natural_height"));
    content_->hash_layout(hasher);
  }
  void describe(ui::Description& out, ui::Layout layout) const override {
    content_->describe(out, layout);
  }

 private:
  ui::Element<M> content_;
};

}  // namespace visualization
