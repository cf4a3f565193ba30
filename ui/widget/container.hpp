/*
 * Gives one element room inside a padded box and hands drawing, events, overlays, hashing and
 * descriptions on to it. The layout step returns a node with exactly one child node, and the later
 * steps rely on this by taking layout child 0, so they need a layout made by this class. The
 * container never captures an event itself; the status returned is the child's.
 */
#pragma once
// One child with padding, alignment and a style: background, border, and the text colour its
// descendants inherit.
#include "ui/element.hpp"
#include "ui/style.hpp"

namespace ui {

namespace detail {
void draw_container_background(Renderer& renderer, const ContainerStyle& style, Rectangle bounds);
}

template <class M>
class Container final : public Widget<M> {
 public:
  explicit Container(Element<M> content) : content_(std::move(content)) {}

  Container& padding(Padding p) & {
    // Sanitized on entry, because layout uses the stored value for the limits, the child's offset
    // and the final size alike.
    padding_ = p.sanitized();
    return *this;
  }
  Container&& padding(Padding p) && { return std::move(padding(p)); }
  Container& width(Length w) & {
    sizing_.width = w;
    return *this;
  }
  Container&& width(Length w) && { return std::move(width(w)); }
  Container& height(Length h) & {
    sizing_.height = h;
    return *this;
  }
  Container&& height(Length h) && { return std::move(height(h)); }
  Container& max_width(float w) & {
    sizing_.max_width = w;
    return *this;
  }
  Container&& max_width(float w) && { return std::move(max_width(w)); }
  Container& max_height(float h) & {
    sizing_.max_height = h;
    return *this;
  }
  Container&& max_height(float h) && { return std::move(max_height(h)); }
  Container& align_x(Alignment a) & {
    align_x_ = a;
    return *this;
  }
  Container&& align_x(Alignment a) && { return std::move(align_x(a)); }
  Container& align_y(Alignment a) & {
    align_y_ = a;
    return *this;
  }
  Container&& align_y(Alignment a) && { return std::move(align_y(a)); }
  // Sets the same field as align_x, so whichever is called last wins.
  Container& center_x() & { return align_x(Alignment::Center); }
  Container&& center_x() && { return std::move(center_x()); }
  Container& center_y() & { return align_y(Alignment::Center); }
  Container&& center_y() && { return std::move(center_y()); }
  template <ContainerStyleSheet S>
  Container& style(const S& sheet) & {
    // Keeps the sheet's result, so the sheet need not live until draw.
    style_ = sheet.style();
    return *this;
  }
  template <ContainerStyleSheet S>
  Container&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return sizing_.width; }
  Length height() const override { return sizing_.height; }

  Node layout(Renderer& renderer, const Limits& limits) override {
    Limits l = sizing_.constrain(limits.loose()).pad(padding_);
    Node content = content_->layout(renderer, l.loose());
    // This is the room inside the padding: if it comes to 180 by 80 with 10 on each side, the
    // returned node is 200 by 100.
    Size size = l.resolve(content.size());
    // The move comes first, since it sets the position that align then shifts within the inner
    // size.
    content.move_to({padding_.left, padding_.top});
    content.align(align_x_, align_y_, size);
    std::vector<Node> children;
    children.push_back(std::move(content));
    return Node(size.pad(padding_.horizontal(), padding_.vertical()), std::move(children));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle& viewport) override {
    // Drawn before the child, so that the child's own drawing lands on top.
    detail::draw_container_background(renderer, style_, layout.bounds());
    // Without a text colour in the style, the colour from further up passes through unchanged.
    Defaults inner{style_.text_color.value_or(defaults.text_color)};
    return content_->draw(renderer, inner, layout.child(0), cursor, viewport);
  }

  // The style is left out because layout never reads it.
  void hash_layout(Hasher& h) const override {
    h.write_kind("container", padding_, sizing_.width, sizing_.height, sizing_.max_width,
                 sizing_.max_height, align_x_, align_y_);
    content_->hash_layout(h);
  }

  void describe(Description& out, Layout layout) const override {
    out.start("container", layout.bounds());
    out.children.resize(1);
    content_->describe(out.children[0], layout.child(0));
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    return content_->on_event(event, layout.child(0), cursor, renderer, clipboard, shell);
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    return content_->overlay(layout.child(0));
  }

 private:
  Element<M> content_;
  Padding padding_;
  Sizing sizing_;
  Alignment align_x_ = Alignment::Start;
  Alignment align_y_ = Alignment::Start;
  ContainerStyle style_;
};

// M is deduced only from an actual Element; for another widget type the caller must name M, so
// that the conversion can apply.
template <class M>
Container<M> container(Element<M> content) {
  return Container<M>(std::move(content));
}

}  // namespace ui
