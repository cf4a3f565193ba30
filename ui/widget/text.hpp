#pragma once
// A block of text. Its colour, when it names none, is the enclosing container's text colour.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/widget/leaf.hpp"

namespace ui {

class Text : public LeafWidget<Text> {
 public:
  explicit Text(std::string content) : content_(std::move(content)) {}

  Text& size(float size) & {
    size_ = size;
    return *this;
  }
  Text&& size(float size) && { return std::move(this->size(size)); }
  Text& color(Color color) & {
    color_ = color;
    return *this;
  }
  Text&& color(Color color) && { return std::move(this->color(color)); }
  Text& font(Font font) & {
    font_ = font;
    return *this;
  }
  Text&& font(Font font) && { return std::move(this->font(font)); }
  Text& width(Length width) & {
    width_ = width;
    return *this;
  }
  Text&& width(Length width) && { return std::move(this->width(width)); }
  Text& height(Length height) & {
    height_ = height;
    return *this;
  }
  Text&& height(Length height) && { return std::move(this->height(height)); }
  Text& horizontal_alignment(HorizontalAlignment a) & {
    horizontal_ = a;
    return *this;
  }
  Text&& horizontal_alignment(HorizontalAlignment a) && {
    return std::move(this->horizontal_alignment(a));
  }
  Text& vertical_alignment(VerticalAlignment a) & {
    vertical_ = a;
    return *this;
  }
  Text&& vertical_alignment(VerticalAlignment a) && {
    return std::move(this->vertical_alignment(a));
  }
  // Off: one line per line feed, however wide.
  Text& wrap(bool on) & {
    wrap_ = on;
    return *this;
  }
  Text&& wrap(bool on) && { return std::move(this->wrap(on)); }
  // A text larger than its bounds is drawn cut with an ellipsis (see `elide`), or not at all,
  // instead of running past them where a clip would cut it into something else.
  Text& ellipsis() & {
    ellipsis_ = true;
    return *this;
  }
  Text&& ellipsis() && { return std::move(this->ellipsis()); }

  const std::string& content() const { return content_; }
  Length width() const { return width_; }
  Length height() const { return height_; }
  Node layout(Renderer& renderer, const Limits& limits) const;
  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle& viewport) const;
  void hash_layout(Hasher& hasher) const;
  void describe(Description& out, Layout layout) const;

 private:
  std::string content_;
  std::optional<float> size_;
  std::optional<Color> color_;
  Font font_ = Font::DEFAULT;
  Length width_ = Length::Shrink;
  Length height_ = Length::Shrink;
  HorizontalAlignment horizontal_ = HorizontalAlignment::Left;
  VerticalAlignment vertical_ = VerticalAlignment::Top;
  bool wrap_ = true;
  bool ellipsis_ = false;
};

inline Text text(std::string content) { return Text(std::move(content)); }

// A text too large for its room is cut where the cut says, between whole characters (grapheme
// clusters: a letter keeps its accents, a flag both its halves), and an ellipsis marks the cut,
// so that what shows never reads as a shorter word or number of its own. Empty when not even the
// ellipsis fits.

// `content` as it fits in `room`, in one line or, with `wrap`, wrapped at the room's width:
// whole when it fits, otherwise its longest start with an ellipsis after it.
std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  Size room, bool wrap = false);
// Where one line too long for its room is cut: after its longest start, or in its middle, where
// as much of its start as of its end shows around the ellipsis, so that names differing only at
// their end still read apart.
enum class Cut : std::uint8_t { End, Middle };

// One line of `content` as it fits in `width`.
std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  float width, Cut cut = Cut::End);

}  // namespace ui
