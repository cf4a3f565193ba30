#include "ui/gl/damage.hpp"

#include <algorithm>
#include <limits>
#include <span>

namespace ui::gl {

namespace {

using Item = FrameSummary::Item;

std::int64_t area(const PixelRect& r) {
  return r.empty() ? 0 : std::int64_t{r.width} * std::int64_t{r.height};
}

// What drawing one rectangle over both costs more than drawing the two (negative where they
// overlap, whose pixels the two would draw twice).
std::int64_t waste(const PixelRect& a, const PixelRect& b) {
  return area(a.united(b)) - area(a) - area(b);
}

void add(std::vector<PixelRect>& out, PixelRect rect, PixelRect window) {
  rect = rect.intersection(window);
  if (!rect.empty()) out.push_back(rect);
}

// The pixels of one segment's items that differ between two frames, where each was and is: the
// items both share at the start and at the end are kept (an item added or taken away in between
// moves no other), those in between are compared in order.
void changed_items(std::span<const Item> old, std::span<const Item> now, PixelRect window,
                   std::vector<PixelRect>& out) {
  const std::size_t shorter = std::min(old.size(), now.size());
  std::size_t head = 0;
  while (head < shorter && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  const std::size_t old_end = old.size() - tail, now_end = now.size() - tail;
  for (std::size_t i = head; i < std::max(old_end, now_end); ++i) {
    const bool in_old = i < old_end, in_now = i < now_end;
    if (in_old && in_now && old[i] == now[i]) continue;
    if (in_old) add(out, old[i].bounds, window);
    if (in_now) add(out, now[i].bounds, window);
  }
}

}  // namespace

void merge(std::vector<PixelRect>& rects, std::size_t first, int cost, std::size_t most) {
  const auto take = [&](std::size_t into, std::size_t from) {
    rects[into] = rects[into].united(rects[from]);
    rects[from] = rects.back();
    rects.pop_back();
  };
  // Whatever pays, until nothing more does: a grown rectangle may now pay with one passed over.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = first; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size();) {
        if (waste(rects[i], rects[j]) <= cost) {
          take(i, j);
          merged = true;
        } else {
          ++j;
        }
      }
  }
  while (rects.size() - first > most) {
    std::size_t best_i = first, best_j = first + 1;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = first; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (const std::int64_t w = waste(rects[i], rects[j]); w < least) {
          least = w;
          best_i = i;
          best_j = j;
        }
    take(best_i, best_j);
  }
}

void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out) {
  const std::size_t first = out.size();
  const auto whole = [&] {
    out.resize(first);
    add(out, window, window);
  };
  if (before == nullptr || before->whole != after.whole ||
      before->segments.size() != after.segments.size())
    return whole();
  const std::span<const Item> old_items(before->items), new_items(after.items);
  for (std::size_t i = 0; i < after.segments.size(); ++i) {
    const auto& old = before->segments[i];
    const auto& now = after.segments[i];
    if (old.region != now.region) return whole();
    if (old.region && old.bounds != now.bounds) {
      // Moved or resized: where it was shows what lies there now.
      add(out, old.bounds, window);
      add(out, now.bounds, window);
      continue;
    }
    if (old.digest == now.digest && old.count == now.count) continue;
    const std::size_t segment = out.size();
    changed_items(old_items.subspan(old.first, old.count), new_items.subspan(now.first, now.count),
                  window, out);
    // Within a pane first: its rectangles are few and most of them neighbours.
    merge(out, segment, kRectangleCost, std::numeric_limits<std::size_t>::max());
  }
  merge(out, first, kRectangleCost, kMaxRectangles);
}

}  // namespace ui::gl
