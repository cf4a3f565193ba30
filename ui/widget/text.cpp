/*
 * Measures, paints and shortens text through the renderer. `layout` sizes the box and records how
 * far the text exceeds it; `draw` later measures again against the final bounds and calls `elide`
 * if an ellipsis was asked for. Both forms of `elide` list the character ends once, then search by
 * halving for the most characters that fit beside the ellipsis.
 */
#include "ui/widget/text.hpp"

#include <utf8proc.h>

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
  // A shrinking text measured 130 wide with room for 100 reports 30; with a fixed width it reports
  // 0.
  node.overflow = {beyond(width_, measured.width, l.max().width),
                   beyond(height_, measured.height, l.max().height)};
  return node;
}

MouseInteraction Text::draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point,
                            const Rectangle&) const {
  const Rectangle bounds = layout.bounds();
  const float size = size_.value_or(kDefaultTextSize);
  const Color color = color_.value_or(defaults.text_color);
  if (ellipsis_) {
    // Height is left unbounded in the measurement below, and width too unless wrapping, so that
    // the text's full extent can be compared with the room.
    const Size room{bounds.width, bounds.height};
    const Size measured = renderer.measure(content_, size, font_,
                                           {wrap_ ? room.width : kUnbounded, kUnbounded}, wrap_);
    if (!(measured.width <= room.width && measured.height <= room.height)) {
      const std::string shown = elide(renderer, content_, size, font_, room, wrap_);
      // An empty result means that not even the ellipsis fits, so nothing is painted.
      if (!shown.empty())
        renderer.fill_text({shown, bounds, color, size, font_, horizontal_, vertical_, wrap_});
      return MouseInteraction::Idle;
    }
  }
  renderer.fill_text({content_, bounds, color, size, font_, horizontal_, vertical_, wrap_});
  return MouseInteraction::Idle;
}

void Text::hash_layout(Hasher& hasher) const {
  hasher.write_kind("text", std::string_view(content_), size_.value_or(kDefaultTextSize),
                    font_.name, width_, height_);
}

void Text::describe(Description& out, Layout layout) const {
  out.start("text", layout.bounds());
  // The full content is described even when an ellipsis cuts what is drawn.
  out.text = content_;
}

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Byte offsets at which the characters of `content` end: after each grapheme cluster.
std::vector<std::size_t> character_ends(std::string_view content) {
  std::vector<std::size_t> ends;
  // Carried from one pair to the next, since some breaks depend on more than two code points, as
  // with the paired halves of flags.
  utf8proc_int32_t state = 0;
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < content.size();) {
    const std::size_t start = pos;
    const char32_t c = typeset::decode_utf8(content, pos);
    // A break before `c` means the previous cluster ended at `start`. For "e", a two-byte
    // combining accent and "x", the ends are 3 and 4.
    if (start > 0 && utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                      static_cast<utf8proc_int32_t>(c), &state))
      ends.push_back(start);
    previous = c;
  }
  if (!content.empty()) ends.push_back(content.size());
  return ends;
}

// The largest count in [0, most] for which `fits` holds, `fits(0)` holding: the candidates grow
// with the count, so halving finds it.
template <class Fits>
std::size_t largest_fitting(std::size_t most, Fits fits) {
  // `low` always fits, and `high` is either known not to fit or one past the limit. With `most` 5
  // and three fitting, the probes are 3 and 4, and 3 is returned.
  std::size_t low = 0, high = most + 1;
  while (low + 1 < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid;
  }
  return low;
}

}  // namespace

std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  Size room, bool wrap) {
  const Size bounds{wrap ? room.width : kUnbounded, kUnbounded};
  auto fits = [&](std::string_view s) {
    const Size measured = renderer.measure(s, size, font, bounds, wrap);
    return measured.width <= room.width && measured.height <= room.height;
  };
  if (fits(content)) return std::string(content);
  const std::vector<std::size_t> ends = character_ends(content);
  std::string candidate;
  // Each call overwrites the shared `candidate`, so a returned reference shows only the latest
  // count.
  auto with_ellipsis = [&](std::size_t count) -> const std::string& {
    candidate.assign(content.substr(0, count == 0 ? 0 : ends[count - 1]));
    candidate += kEllipsis;
    return candidate;
  };
  // The search takes a count of 0 as fitting without testing it, so that has to be settled first.
  if (!fits(with_ellipsis(0))) return {};
  // All of it fits only without the ellipsis, which it does not: at most all but one character.
  const std::size_t count = largest_fitting(ends.empty() ? 0 : ends.size() - 1,
                                            [&](std::size_t n) { return fits(with_ellipsis(n)); });
  // Built again because the last probe may have been a count that did not fit.
  return with_ellipsis(count);
}

std::string elide(const Renderer& renderer, std::string_view content, float size, Font font,
                  float width, Cut cut) {
  if (cut == Cut::End) return elide(renderer, content, size, font, {width, kUnbounded});
  auto fits = [&](std::string_view s) {
    return renderer.measure(s, size, font, {kUnbounded, kUnbounded}, false).width <= width;
  };
  if (fits(content)) return std::string(content);
  const std::vector<std::size_t> ends = character_ends(content);
  std::string candidate;
  // `count` characters: the larger half from the start, the rest from the end.
  auto with_ellipsis = [&](std::size_t count) -> const std::string& {
    // An odd count gives its extra character to the start: 5 becomes 3 and 2.
    const std::size_t head = (count + 1) / 2, tail = count / 2;
    candidate.assign(content.substr(0, head == 0 ? 0 : ends[head - 1]));
    candidate += kEllipsis;
    // The tail begins where the character before it ends. For "abcdefgh" and a count of 5,
    // `ends[5]` is 6, giving "abc", the ellipsis and "gh".
    if (tail > 0) candidate += content.substr(ends[ends.size() - tail - 1]);
    return candidate;
  };
  if (!fits(with_ellipsis(0))) return {};
  // Stopping one short of all characters keeps head and tail from meeting and the index above in
  // range; the empty check keeps the subtraction from wrapping.
  const std::size_t count = largest_fitting(ends.empty() ? 0 : ends.size() - 1,
                                            [&](std::size_t n) { return fits(with_ellipsis(n)); });
  return with_ellipsis(count);
}

}  // namespace ui
