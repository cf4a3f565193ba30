/*
 * Decides during layout whether the label is shown, and records the choice as the number of child
 * nodes: one for the value alone, two for label and value. Drawing and describing read that count
 * instead of testing the width again, so they must be given the layout this widget produced. The
 * value is the last child in both forms.
 */
#pragma once
// A label followed by a value row, the label dropped when the room offered is narrower than a
// threshold, so narrow panes keep the values.
#include <cstdint>
#include <string_view>

#include "ui/element.hpp"

namespace visualization {

template <class M>
class LabeledValue final : public ui::Widget<M> {
 public:
  static constexpr std::uint16_t kThreshold = 300;
  static constexpr std::uint16_t kGap = 10;

  LabeledValue(ui::Element<M> label, ui::Element<M> value)
      : label_(std::move(label)), value_(std::move(value)) {}

  ui::Length width() const override { return ui::Length::Shrink; }
  ui::Length height() const override { return ui::Length::Shrink; }

  ui::Node layout(ui::Renderer& r, const ui::Limits& limits) override {
    std::vector<ui::Node> children;
    // A width of exactly 300 keeps the label and 299 drops it; the negated test also drops it for
    // a NaN width.
    if (!(limits.max().width >= threshold_)) {
      children.push_back(value_->layout(r, limits));
      ui::Size size = children[0].size();
      return ui::Node(size, std::move(children));
    }
    ui::Node label = label_->layout(r, limits);
    const float offset = label.size().width + gap_;
    // The label is measured first because the value gets only what it leaves: a label 40 wide and
    // the gap of 10 put the value at x = 50, with 50 less room.
    ui::Node value = value_->layout(r, limits.shrink({offset, 0}));
    value.move_to({offset, 0});
    // Both sizes are read here, before the nodes are moved into the child list.
    ui::Size size{offset + value.size().width, std::max(label.size().height, value.size().height)};
    children.push_back(std::move(label));
    children.push_back(std::move(value));
    return ui::Node(size, std::move(children));
  }

  ui::MouseInteraction draw(ui::Renderer& r, const ui::Defaults& d, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    if (layout.child_count() == 2) {
      // The label's mouse interaction is discarded; the value alone decides the cursor.
      label_->draw(r, d, layout.child(0), cursor, viewport);
      return value_->draw(r, d, layout.child(1), cursor, viewport);
    }
    return value_->draw(r, d, layout.child(0), cursor, viewport);
  }

  // Both children are hashed whichever form is shown, as the choice is known only once the width
  // is.
  void hash_layout(ui::Hasher& h) const override {
    h.write(std::string_view("labeled_value"));
    h.write(threshold_);
    label_->hash_layout(h);
    value_->hash_layout(h);
  }

  void describe(ui::Description& out, ui::Layout layout) const override {
    out.kind = "labeled_value";
    out.bounds = layout.bounds();
    out.children.resize(layout.child_count());
    if (layout.child_count() == 2) {
      label_->describe(out.children[0], layout.child(0));
      value_->describe(out.children[1], layout.child(1));
    } else {
      value_->describe(out.children[0], layout.child(0));
    }
  }

 private:
  ui::Element<M> label_;
  ui::Element<M> value_;
  std::uint16_t threshold_ = kThreshold;
  std::uint16_t gap_ = kGap;
};

}  // namespace visualization
