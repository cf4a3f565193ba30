#pragma once
// A widget standing in for one content element: every call goes to the content unchanged. A
// wrapper that changes one thing (how the content is measured, how it is drawn) derives from it
// and overrides only that, so nothing else it is asked can be forgotten on the way through.
#include <optional>
#include <utility>

#include "ui/element.hpp"

namespace ui {

template <class M>
class Wrapper : public Widget<M> {
 public:
  explicit Wrapper(Element<M> content) : content_(std::move(content)) {}

  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Node layout(Renderer& renderer, const Limits& limits) override {
    return content_->layout(renderer, limits);
  }
  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle& viewport) override {
    return content_->draw(renderer, defaults, layout, cursor, viewport);
  }
  void hash_layout(Hasher& hasher) const override { content_->hash_layout(hasher); }
  void describe(Description& out, Layout layout) const override { content_->describe(out, layout); }
  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    return content_->on_event(event, layout, cursor, renderer, clipboard, shell);
  }
  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    return content_->overlay(layout);
  }

 protected:
  Widget<M>& content() const { return content_.widget(); }

 private:
  Element<M> content_;
};

}  // namespace ui
