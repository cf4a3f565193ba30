#pragma once
// Shows the first of its choices that fits whole in the width it is given, and nothing when none
// does: the top bar's brand shows the logo and its words, the logo alone in a narrower window,
// and takes no room at all where even that would be drawn over the board bar.
#include <optional>
#include <vector>

#include "ui/element.hpp"

namespace widget {

template <class M>
class FirstThatFits final : public ui::Widget<M> {
 public:
  explicit FirstThatFits(std::vector<ui::Element<M>> choices) : choices_(std::move(choices)) {}

  ui::Length width() const override { return ui::Length::Shrink; }
  ui::Length height() const override { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    chosen_.reset();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      ui::Node natural = choices_[i]->layout(renderer, ui::Limits::none());
      if (natural.size().width <= limits.max().width) {
        chosen_ = i;
        return natural;
      }
    }
    return ui::Node(limits.resolve({0, 0}));
  }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    if (!chosen_) return ui::MouseInteraction::Idle;
    return choices_[*chosen_]->draw(renderer, defaults, layout, cursor, viewport);
  }
  void hash_layout(ui::Hasher& h) const override {
    h.write_kind("first_that_fits");
    for (const auto& c : choices_) c->hash_layout(h);
  }
  void describe(ui::Description& out, ui::Layout layout) const override {
    if (chosen_)
      choices_[*chosen_]->describe(out, layout);
    else
      out.start("space", layout.bounds());
  }
  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    if (!chosen_) return ui::Status::Ignored;
    return choices_[*chosen_]->on_event(event, layout, cursor, renderer, clipboard, shell);
  }
  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    if (!chosen_) return std::nullopt;
    return choices_[*chosen_]->overlay(layout);
  }

 private:
  std::vector<ui::Element<M>> choices_;
  std::optional<std::size_t> chosen_;
};

}  // namespace widget
