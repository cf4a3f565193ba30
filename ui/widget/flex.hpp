#pragma once
// Column and row: children placed one after another along an axis. Fixed and Shrink children are
// laid out first; Fill children share what is left by their portions, and a Fill child of a
// Shrink column takes what the column's limits allow, the column growing with it. In unbounded
// room (a column that scrolls) the Fill children share what the column must take at least.
#include <algorithm>
#include <vector>

#include "ui/element.hpp"

namespace ui {
namespace flex {

enum class Axis { Horizontal, Vertical };

struct Children {
  std::size_t count = 0;
  const void* data = nullptr;
  WidgetBase& (*at)(const void*, std::size_t) = nullptr;
  WidgetBase& operator[](std::size_t i) const { return at(data, i); }
};

// With `from_end`, children are laid out from the last one: each takes the room the ones after it
// left, so the leading children give way first when the room runs short.
Node resolve(Axis axis, Renderer& renderer, const Limits& limits, const Padding& padding,
             float spacing, Alignment align_items, Children children, bool from_end = false);

template <class M>
Children children_of(const std::vector<Element<M>>& v) {
  return {v.size(), &v, [](const void* p, std::size_t i) -> WidgetBase& {
            return (*static_cast<const std::vector<Element<M>>*>(p))[i].widget();
          }};
}

}  // namespace flex

namespace detail {
// Skips drawing children that lie wholly outside the visible area.
inline bool visible(const Rectangle& bounds, const Rectangle& viewport) {
  return bounds.x <= viewport.right() && bounds.right() >= viewport.x &&
         bounds.y <= viewport.bottom() && bounds.bottom() >= viewport.y;
}
}  // namespace detail

template <class M, flex::Axis A>
class Flex final : public Widget<M> {
 public:
  explicit Flex(std::vector<Element<M>> children = {}) : children_(std::move(children)) {}

  Flex& push(Element<M> child) & {
    children_.push_back(std::move(child));
    return *this;
  }
  Flex&& push(Element<M> child) && { return std::move(push(std::move(child))); }
  Flex& spacing(float s) & {
    spacing_ = s;
    return *this;
  }
  Flex&& spacing(float s) && { return std::move(spacing(s)); }
  Flex& padding(Padding p) & {
    padding_ = p;
    return *this;
  }
  Flex&& padding(Padding p) && { return std::move(padding(p)); }
  Flex& width(Length w) & {
    sizing_.width = w;
    return *this;
  }
  Flex&& width(Length w) && { return std::move(width(w)); }
  Flex& height(Length h) & {
    sizing_.height = h;
    return *this;
  }
  Flex&& height(Length h) && { return std::move(height(h)); }
  Flex& max_width(float w) & {
    sizing_.max_width = w;
    return *this;
  }
  Flex&& max_width(float w) && { return std::move(max_width(w)); }
  Flex& max_height(float h) & {
    sizing_.max_height = h;
    return *this;
  }
  Flex&& max_height(float h) && { return std::move(max_height(h)); }
  Flex& align_items(Alignment a) & {
    align_ = a;
    return *this;
  }
  Flex&& align_items(Alignment a) && { return std::move(align_items(a)); }
  // The leading children give way: the trailing ones keep their size in a short row.
  Flex& leading_gives_way() & {
    from_end_ = true;
    return *this;
  }
  Flex&& leading_gives_way() && { return std::move(leading_gives_way()); }

  const std::vector<Element<M>>& children() const { return children_; }

  Length width() const override { return sizing_.width; }
  Length height() const override { return sizing_.height; }

  Node layout(Renderer& renderer, const Limits& limits) override {
    return flex::resolve(A, renderer, sizing_.constrain(limits), padding_, spacing_, align_,
                         flex::children_of(children_), from_end_);
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle& viewport) override {
    MouseInteraction interaction = MouseInteraction::Idle;
    for (std::size_t i = 0; i < children_.size() && i < layout.child_count(); ++i) {
      Layout child = layout.child(i);
      if (!detail::visible(child.bounds(), viewport)) continue;
      interaction =
          std::max(interaction, children_[i]->draw(renderer, defaults, child, cursor, viewport));
    }
    return interaction;
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind(A == flex::Axis::Vertical ? "column" : "row", spacing_, padding_, sizing_.width,
                 sizing_.height, sizing_.max_width, sizing_.max_height, align_, from_end_);
    for (const auto& c : children_) c->hash_layout(h);
  }

  void describe(Description& out, Layout layout) const override {
    out.start(A == flex::Axis::Vertical ? "column" : "row", layout.bounds());
    out.children.resize(children_.size());
    for (std::size_t i = 0; i < children_.size() && i < layout.child_count(); ++i)
      children_[i]->describe(out.children[i], layout.child(i));
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    Status status = Status::Ignored;
    for (std::size_t i = 0; i < children_.size() && i < layout.child_count(); ++i)
      status = merge(status, children_[i]->on_event(event, layout.child(i), cursor, renderer,
                                                    clipboard, shell));
    return status;
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    for (std::size_t i = 0; i < children_.size() && i < layout.child_count(); ++i)
      if (auto o = children_[i]->overlay(layout.child(i))) return o;
    return std::nullopt;
  }

 private:
  std::vector<Element<M>> children_;
  float spacing_ = 0;
  Padding padding_;
  Sizing sizing_;
  Alignment align_ = Alignment::Start;
  bool from_end_ = false;
};

template <class M>
using Column = Flex<M, flex::Axis::Vertical>;
template <class M>
using Row = Flex<M, flex::Axis::Horizontal>;

template <class M>
Column<M> column(std::vector<Element<M>> children = {}) {
  return Column<M>(std::move(children));
}
template <class M>
Row<M> row(std::vector<Element<M>> children = {}) {
  return Row<M>(std::move(children));
}

}  // namespace ui
