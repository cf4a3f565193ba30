#pragma once
// Lays its content out at the content's own height whatever height is left: a row of the summary
// keeps its texts whole in a short pane, the price line above it takes what room remains, and the
// pane's clip cuts what runs past its bottom edge instead of rows being squeezed onto each other.
#include <string_view>

#include "ui/widget/wrapper.hpp"

namespace visualization {

template <class M>
class NaturalHeight final : public ui::Wrapper<M> {
 public:
  using ui::Wrapper<M>::Wrapper;

  ui::Length height() const override { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    return ui::Wrapper<M>::layout(
        renderer, ui::Limits({limits.min().width, 0}, {limits.max().width, ui::kUnbounded}));
  }
  void hash_layout(ui::Hasher& hasher) const override {
    hasher.write(std::string_view("natural_height"));
    ui::Wrapper<M>::hash_layout(hasher);
  }
};

}  // namespace visualization
