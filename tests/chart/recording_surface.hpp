#pragma once
// A surface that keeps what the chart draws as plain records, for display-list tests.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/surface.hpp"

namespace chart::testing {

using Points = std::vector<Point>;

// One sub-path's points, with whether it was closed.
struct Line {
  Points points;
  bool closed = false;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Stroked {
  std::vector<Line> lines;
  Color color;
};
struct Filled {
  std::vector<Line> lines;
  Color color;
};
struct Rect {
  Point top_left;
  Size size;
  Color color;
};
using Op = std::variant<Stroked, Filled, Rect, Text>;

inline std::vector<Line> lines_of(const Path& path) {
  std::vector<Line> out;
  for (const auto& sub : path.sub_paths())
    out.push_back(
        {Points(path.points().begin() + sub.first, path.points().begin() + sub.first + sub.count),
         sub.closed});
  return out;
}

class RecordingSurface final : public Surface {
 public:
  // Texts are measured only where a width per character is given: each line of a text is that
  // wide per byte, 18 pixels high with its baseline 14 below its top, as a 14-pixel font.
  explicit RecordingSurface(Size size, std::optional<float> char_width = std::nullopt)
      : size_(size), char_width_(char_width) {}
  Size size() const override { return size_; }
  std::optional<TextExtent> measure(const Text& text) const override {
    if (!char_width_) return std::nullopt;
    const float width = *char_width_ * static_cast<float>(text.content.size());
    constexpr float kLine = 18, kAscent = 14;
    float left = 0, top = 0;
    if (text.horizontal_alignment == ui::HorizontalAlignment::Center) left = -width / 2;
    if (text.horizontal_alignment == ui::HorizontalAlignment::Right) left = -width;
    if (text.vertical_alignment == ui::VerticalAlignment::Center) top = -kLine / 2;
    if (text.vertical_alignment == ui::VerticalAlignment::Bottom) top = -kLine;
    return TextExtent{left, top, left + width, top + kAscent};
  }
  void stroke(const Path& path, Color color) override {
    ops.push_back(Stroked{lines_of(path), color});
  }
  void fill(const Path& path, Color color) override {
    ops.push_back(Filled{lines_of(path), color});
  }
  void fill_rectangle(Point top_left, Size size, Color color) override {
    ops.push_back(Rect{top_left, size, color});
  }
  void fill_text(Text text) override { ops.push_back(std::move(text)); }

  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const Op& op : ops)
      if (const auto* t = std::get_if<T>(&op)) out.push_back(*t);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Text& t : all<Text>()) out.push_back(t.content);
    return out;
  }

  std::vector<Op> ops;

 private:
  Size size_;
  std::optional<float> char_width_;
};

// A line from `a` to `b`.
inline Line seg(Point a, Point b) { return {{a, b}, false}; }

}  // namespace chart::testing
