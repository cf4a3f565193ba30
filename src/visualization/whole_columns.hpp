#pragma once
// Parts laid one after another along an axis, each at its own size and never squeezed: from the
// start, every part that fits whole in the room is shown, and from the first that does not, no
// part is. A narrow table so keeps its leading columns readable and a short pane its top lines,
// instead of cutting a part at the edge, where what is left of a number reads as another number.
// A ranking can name the parts to keep longest instead (a watch list keeps its market and price
// after its venue); the parts shown still stand in their own order. A Fill part counts for
// nothing in that test and takes the room the parts shown leave (the summary's price line). A
// part drawn partly out of sight (a row of a scrolled list at the edge of its viewport) is left
// out as well.
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/element.hpp"
#include "ui/widget/flex.hpp"

namespace visualization {

template <class M, ui::flex::Axis A>
class WholeParts final : public ui::Widget<M> {
 public:
  explicit WholeParts(std::vector<ui::Element<M>> parts) : parts_(std::move(parts)) {}

  WholeParts& spacing(float s) & {
    spacing_ = s;
    return *this;
  }
  WholeParts&& spacing(float s) && { return std::move(spacing(s)); }
  WholeParts& padding(float p) & {
    padding_ = p;
    return *this;
  }
  WholeParts&& padding(float p) && { return std::move(padding(p)); }
  // Where the parts sit across the axis.
  WholeParts& align_items(ui::Alignment a) & {
    align_ = a;
    return *this;
  }
  WholeParts&& align_items(ui::Alignment a) && { return std::move(align_items(a)); }
  // The order in which parts are taken while they fit, each part's index at most once: the first
  // is the last to be left out, and a part not named is never shown.
  WholeParts& ranking(std::vector<std::size_t> order) & {
    ranking_ = std::move(order);
    return *this;
  }
  WholeParts&& ranking(std::vector<std::size_t> order) && {
    return std::move(ranking(std::move(order)));
  }

  ui::Length width() const override { return ui::Length::Shrink; }
  ui::Length height() const override { return ui::Length::Shrink; }

  ui::Node layout(ui::Renderer& renderer, const ui::Limits& offered) override {
    // As large as the parts shown: a parent that centres the parts centres them all.
    const ui::Limits limits = offered.width(width()).height(height());
    const float room = std::max(0.0f, along(limits.max()) - 2 * padding_);
    const float across_room = std::max(0.0f, across(limits.max()) - 2 * padding_);
    // Each part at its own size along the axis: the row never narrows a part to make it fit.
    std::vector<ui::Node> nodes;
    shown_.clear();
    shown_.reserve(ranking_.size());
    float used = 0;
    const std::size_t taken = ranking_.empty() ? parts_.size() : ranking_.size();
    for (std::size_t k = 0; k < taken; ++k) {
      const std::size_t i = ranking_.empty() ? k : ranking_[k];
      if (i >= parts_.size()) break;
      auto& part = parts_[i];
      const bool fill = length_along(part.widget()).fill_factor() > 0;
      ui::Node node =
          fill ? ui::Node(ui::Size{0, 0})
               : part->layout(renderer, ui::Limits({0, 0}, pack(ui::kUnbounded, across_room)));
      const float end = used + (nodes.empty() ? 0 : spacing_) + along(node.size());
      if (end > room) break;
      used = end;
      nodes.push_back(std::move(node));
      if (!ranking_.empty()) shown_.push_back(i);
    }
    // The parts taken by rank stand in their own order.
    for (std::size_t j = 1; j < shown_.size(); ++j)
      for (std::size_t at = j; at > 0 && shown_[at - 1] > shown_[at]; --at) {
        std::swap(shown_[at - 1], shown_[at]);
        std::swap(nodes[at - 1], nodes[at]);
      }
    std::vector<bool> fills(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      fills[i] = length_along(part(i).widget()).fill_factor() > 0;
    // What the parts shown leave goes to the Fill parts among them.
    const auto fill_count = static_cast<float>(std::count(fills.begin(), fills.end(), true));
    const float share = fill_count > 0 ? (room - used) / fill_count : 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (fills[i])
        nodes[i] = part(i)->layout(renderer, ui::Limits(pack(share, 0), pack(share, across_room)));
    float cross = 0;
    for (const ui::Node& node : nodes) cross = std::max(cross, across(node.size()));
    float at = padding_;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (i > 0) at += spacing_;
      ui::Node& node = nodes[i];
      const float room_across = cross - across(node.size());
      const float offset = align_ == ui::Alignment::Center ? room_across / 2
                           : align_ == ui::Alignment::End  ? room_across
                                                           : 0;
      node.move_to(point(at, padding_ + std::max(0.0f, offset)));
      at += along(node.size());
    }
    const ui::Size content = pack(at + padding_, cross + 2 * padding_);
    return ui::Node(limits.resolve(content), std::move(nodes));
  }

  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    ui::MouseInteraction interaction = ui::MouseInteraction::Idle;
    for (std::size_t i = 0; i < layout.child_count(); ++i) {
      if (!in_sight(layout.child(i).bounds(), viewport)) continue;
      interaction = std::max(interaction,
                             part(i)->draw(renderer, defaults, layout.child(i), cursor, viewport));
    }
    return interaction;
  }

  void hash_layout(ui::Hasher& h) const override {
    h.write_kind(kVertical ? "whole_rows" : "whole_columns", spacing_, padding_, align_,
                 ranking_.size());
    for (const std::size_t i : ranking_) h.write(i);
    for (const auto& p : parts_) p->hash_layout(h);
  }

  void describe(ui::Description& out, ui::Layout layout) const override {
    out.start(kVertical ? "column" : "row", layout.bounds());
    out.children.resize(layout.child_count());
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      part(i)->describe(out.children[i], layout.child(i));
  }

  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    // A part left out of the drawing hears the pointer nowhere: a click on the blank it left does
    // nothing, and a press it took before it went out of sight cannot click it on release.
    const auto viewport = renderer.event_viewport();
    ui::Status status = ui::Status::Ignored;
    for (std::size_t i = 0; i < layout.child_count(); ++i) {
      const bool drawn = !viewport || in_sight(layout.child(i).bounds(), *viewport);
      status = ui::merge(status,
                         part(i)->on_event(event, layout.child(i), drawn ? cursor : ui::kNoCursor,
                                           renderer, clipboard, shell));
    }
    return status;
  }

  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    for (std::size_t i = 0; i < layout.child_count(); ++i)
      if (auto o = part(i)->overlay(layout.child(i))) return o;
    return std::nullopt;
  }

 private:
  static constexpr bool kVertical = A == ui::flex::Axis::Vertical;
  // Whether a part lies wholly inside the viewport along the axis, give or take a rounding.
  static bool in_sight(const ui::Rectangle& bounds, const ui::Rectangle& viewport) {
    constexpr float kLeeway = 0.5f;  // rounding, never a glyph
    return along_point(bounds) >= along_point(viewport) - kLeeway &&
           along_point(bounds) + along(bounds.size()) <=
               along_point(viewport) + along(viewport.size()) + kLeeway;
  }
  static float along(ui::Size s) { return kVertical ? s.height : s.width; }
  static float across(ui::Size s) { return kVertical ? s.width : s.height; }
  static ui::Size pack(float along, float across) {
    return kVertical ? ui::Size{across, along} : ui::Size{along, across};
  }
  static float along_point(const ui::Rectangle& r) { return kVertical ? r.y : r.x; }
  static ui::Point point(float along, float across) {
    return kVertical ? ui::Point{across, along} : ui::Point{along, across};
  }
  static ui::Length length_along(const ui::WidgetBase& part) {
    return kVertical ? part.height() : part.width();
  }
  // The part the layout's child `child` shows: without a ranking, the parts shown are the first.
  ui::Element<M>& part(std::size_t child) {
    return parts_[ranking_.empty() ? child : shown_[child]];
  }
  const ui::Element<M>& part(std::size_t child) const {
    return parts_[ranking_.empty() ? child : shown_[child]];
  }

  std::vector<ui::Element<M>> parts_;
  std::vector<std::size_t> ranking_;
  std::vector<std::size_t> shown_;  // with a ranking, the parts the last layout shows, in order
  float spacing_ = 0;
  float padding_ = 0;
  ui::Alignment align_ = ui::Alignment::Start;
};

// Columns side by side, as many from the left as fit whole.
template <class M>
using WholeColumns = WholeParts<M, ui::flex::Axis::Horizontal>;
// Rows one above the other, as many from the top as fit whole.
template <class M>
using WholeRows = WholeParts<M, ui::flex::Axis::Vertical>;

}  // namespace visualization
