#pragma once
// A row of table columns, each at the width of its own content, never squeezed onto each other:
// from the left, the first column whose right edge would pass the row's width is the last one
// laid out, cut by the pane's clip at its edge as a grid cuts its last visible column, and every
// column after it is left out. A narrow table so keeps its leading columns readable (the market
// beside the venue) instead of drawing the rest over each other.
#include <algorithm>
#include <vector>

#include "ui/element.hpp"

namespace visualization {

template <class M>
class WholeColumns final : public ui::Widget<M> {
 public:
  explicit WholeColumns(std::vector<ui::Element<M>> columns) : columns_(std::move(columns)) {}

  WholeColumns& spacing(float s) & {
    spacing_ = s;
    return *this;
  }
  WholeColumns&& spacing(float s) && { return std::move(spacing(s)); }
  WholeColumns& padding(float p) & {
    padding_ = p;
    return *this;
  }
  WholeColumns&& padding(float p) && { return std::move(padding(p)); }

  ui::Length width() const override { return ui::Length::Shrink; }
  ui::Length height() const override { return ui::Length::Shrink; }

  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    const float right_edge = limits.max().width - padding_;
    const float tallest = std::max(0.0f, limits.max().height - 2 * padding_);
    std::vector<ui::Node> kept;
    float x = padding_, height = 0;
    for (auto& column : columns_) {
      const float left = kept.empty() ? x : x + spacing_;
      if (left >= right_edge) break;
      // Each column at its own width: the row never narrows a column to make it fit.
      ui::Node node = column->layout(renderer, ui::Limits({0, 0}, {ui::kUnbounded, tallest}));
      node.move_to({left, padding_});
      x = left + node.size().width;
      height = std::max(height, node.size().height);
      kept.push_back(std::move(node));
      if (x > right_edge) break;
    }
    const ui::Size content{x + padding_, height + 2 * padding_};
    return ui::Node(limits.resolve(content), std::move(kept));
  }

  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    ui::MouseInteraction interaction = ui::MouseInteraction::Idle;
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      interaction = std::max(
          interaction, columns_[i]->draw(renderer, defaults, layout.child(i), cursor, viewport));
    return interaction;
  }

  void hash_layout(ui::Hasher& h) const override {
    h.write_kind("whole_columns", spacing_, padding_);
    for (const auto& c : columns_) c->hash_layout(h);
  }

  void describe(ui::Description& out, ui::Layout layout) const override {
    out.start("row", layout.bounds());
    out.children.resize(layout.child_count());
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      columns_[i]->describe(out.children[i], layout.child(i));
  }

  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    ui::Status status = ui::Status::Ignored;
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      status = ui::merge(status, columns_[i]->on_event(event, layout.child(i), cursor, renderer,
                                                       clipboard, shell));
    return status;
  }

  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      if (auto o = columns_[i]->overlay(layout.child(i))) return o;
    return std::nullopt;
  }

 private:
  std::vector<ui::Element<M>> columns_;
  float spacing_ = 0;
  float padding_ = 0;
};

}  // namespace visualization
