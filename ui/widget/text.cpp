#include "ui/widget/text.hpp"

#include <vector>

#include "ui/typeset/utf8.hpp"

namespace ui {

Node Text::layout(Renderer& renderer, const Limits& limits) const {
  Limits l = limits.width(width_).height(height_);
  Size measured =
      renderer.measure(content_, size_.value_or(kDefaultTextSize), font_, l.max(), wrap_);
  Node node(l.resolve(measured));
  // Along an axis given a fixed length the author chose the box; elsewhere a text that needs
  // more room than it got says so (a hair of tolerance, as in wrapping).
  auto beyond = [](const Length& length, float needed, float room) {
    const float over = needed - room;
    return length.kind == Length::Kind::Units || !(over > 1e-3f) ? 0.0f : over;
  };
  node.overflow = {beyond(width_, measured.width, l.max().width),
                   beyond(height_, measured.height, l.max().height)};
  return node;
}

MouseInteraction Text::draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point,
                            const Rectangle&) const {
  renderer.fill_text({content_, layout.bounds(), color_.value_or(defaults.text_color),
                      size_.value_or(kDefaultTextSize), font_, horizontal_, vertical_, wrap_});
  return MouseInteraction::Idle;
}

void Text::hash_layout(Hasher& hasher) const {
  hasher.write_kind("text", std::string_view(content_), size_.value_or(kDefaultTextSize),
                    font_.name, width_, height_);
}

void Text::describe(Description& out, Layout layout) const {
  out.start("text", layout.bounds());
  out.text = content_;
}

std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  float width) {
  constexpr std::string_view kEllipsis = "\u2026";
  const Size unbounded{kUnbounded, kUnbounded};
  auto fits = [&](std::string_view s) {
    return renderer.measure(s, size, font, unbounded, false).width <= width;
  };
  if (fits(content)) return std::string(content);
  // Ends of whole code points; the longest start that fits is found by halving.
  std::vector<std::size_t> ends;
  for (std::size_t pos = 0; pos < content.size();) {
    typeset::decode_utf8(content, pos);
    ends.push_back(pos);
  }
  std::string candidate;
  auto with_ellipsis = [&](std::size_t count) -> const std::string& {
    candidate.assign(content.substr(0, count == 0 ? 0 : ends[count - 1]));
    candidate += kEllipsis;
    return candidate;
  };
  std::size_t low = 0, high = ends.size();  // `low` code points always fit
  if (!fits(with_ellipsis(0))) return {};
  while (low + 1 < high) {
    const std::size_t mid = (low + high) / 2;
    if (fits(with_ellipsis(mid)))
      low = mid;
    else
      high = mid;
  }
  return with_ellipsis(low);
}

}  // namespace ui
