#pragma once
// Element<M>: a widget producing messages of type M. Copies share the widget, so elements can
// sit in initializer lists. `map` lifts the messages to a parent's type.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "ui/widget.hpp"

namespace ui {

template <class M>
class Element {
 public:
  using Message = M;

  template <class W>
  requires std::derived_from<std::remove_cvref_t<W>, Widget<M>> Element(W&& widget)
      : widget_(std::make_shared<std::remove_cvref_t<W>>(std::forward<W>(widget))) {}
  explicit Element(std::shared_ptr<Widget<M>> widget) : widget_(std::move(widget)) {}

  Widget<M>& widget() const { return *widget_; }
  Widget<M>* operator->() const { return widget_.get(); }

  // The same widget whose messages pass through `f` (which may carry data, e.g. a pane id).
  template <class F>
  Element<std::invoke_result_t<F&, M>> map(F f) const;

 private:
  std::shared_ptr<Widget<M>> widget_;
};

namespace detail {

template <class A, class B, class F>
class Mapped final : public Widget<B> {
 public:
  Mapped(Element<A> inner, F f) : inner_(std::move(inner)), f_(std::move(f)) {}

  Length width() const override { return inner_->width(); }
  Length height() const override { return inner_->height(); }
  Node layout(Renderer& r, const Limits& limits) override { return inner_->layout(r, limits); }
  MouseInteraction draw(Renderer& r, const Defaults& d, Layout l, Point cursor,
                        const Rectangle& viewport) override {
    return inner_->draw(r, d, l, cursor, viewport);
  }
  void hash_layout(Hasher& h) const override { inner_->hash_layout(h); }
  void describe(Description& out, Layout l) const override { inner_->describe(out, l); }
  Status on_event(const Event& e, Layout l, Point cursor, Renderer& r, Clipboard& c,
                  Shell<B>& shell) override {
    return relay<A>(shell, f_,
                    [&](Shell<A>& inner) { return inner_->on_event(e, l, cursor, r, c, inner); });
  }
  std::optional<OverlayElement<B>> overlay(Layout l) override {
    auto inner = inner_->overlay(l);
    if (!inner) return std::nullopt;
    return std::move(*inner).map(f_);
  }

 private:
  Element<A> inner_;
  F f_;
};

}  // namespace detail

template <class M>
template <class F>
Element<std::invoke_result_t<F&, M>> Element<M>::map(F f) const {
  using B = std::invoke_result_t<F&, M>;
  return Element<B>(std::make_shared<detail::Mapped<M, B, F>>(*this, std::move(f)));
}

}  // namespace ui
