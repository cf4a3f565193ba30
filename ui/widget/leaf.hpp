#pragma once
// Turns a widget that never produces messages (text, space, a pane's table) into an Element of
// any message type. Such a widget derives from `LeafWidget<T>`, which gives it the conversion and
// the most common measures: it fills both ways and, having no content to measure, takes the size
// its lengths and the limits give, so it feeds nothing into the layout hash. A widget that sizes
// itself replaces those.
#include <utility>

#include "ui/element.hpp"

namespace ui {

namespace detail {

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

}  // namespace detail

template <class T>
class LeafWidget {
 public:
  template <class M>
  operator Element<M>() const& {
    return Element<M>(detail::Leaf<M, T>(static_cast<const T&>(*this)));
  }
  template <class M>
  operator Element<M>() && {
    return Element<M>(detail::Leaf<M, T>(std::move(static_cast<T&>(*this))));
  }

  Length width() const { return Length::Fill; }
  Length height() const { return Length::Fill; }
  Node layout(Renderer&, const Limits& limits) const {
    const T& self = static_cast<const T&>(*this);
    return Node(limits.width(self.width()).height(self.height()).resolve({0, 0}));
  }
  void hash_layout(Hasher&) const {}

 private:
  // Only the widget that names itself as T derives from LeafWidget<T>: the conversion and the
  // measures above cast to T.
  LeafWidget() = default;
  friend T;
};

}  // namespace ui
