#pragma once
// Turns a widget that never produces messages (text, space) into an Element of any message type.
#include <utility>

#include "ui/element.hpp"

namespace ui::detail {

template <class M, class Core>
class Leaf final : public Widget<M> {
 public:
  explicit Leaf(Core core) : core_(std::move(core)) {}
  Length width() const override { return core_.width(); }
  Length height() const override { return core_.height(); }
  Node layout(Renderer& r, const Limits& limits) override { return core_.layout(r, limits); }
  MouseInteraction draw(Renderer& r, const Defaults& d, Layout l, Point cursor,
                        const Rectangle& viewport) override {
    return core_.draw(r, d, l, cursor, viewport);
  }
  void hash_layout(Hasher& h) const override { core_.hash_layout(h); }
  void describe(Description& out, Layout l) const override { core_.describe(out, l); }

 private:
  Core core_;
};

}  // namespace ui::detail
