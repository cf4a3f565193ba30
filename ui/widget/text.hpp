#pragma once
// A block of text. Its colour, when it names none, is the enclosing container's text colour.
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
};

inline Text text(std::string content) { return Text(std::move(content)); }

// One line of `content` as it fits in `width`: whole when it fits, otherwise its longest start
// (whole code points) that fits with an ellipsis after it; empty when not even that fits.
std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  float width);

}  // namespace ui
