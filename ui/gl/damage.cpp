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

// The pixels of two items that differ: of two text runs of as many glyphs, the glyphs that do.
void changed_item(const FrameSummary& before, const Item& old, const FrameSummary& after,
                  const Item& now, PixelRect window, std::vector<PixelRect>& out) {
  if (old.piece_count > 0 && old.piece_count == now.piece_count) {
    const auto* o = &before.pieces[old.first_piece];
    const auto* n = &after.pieces[now.first_piece];
    for (std::uint32_t k = 0; k < now.piece_count; ++k) {
      if (o[k] == n[k]) continue;
      add(out, o[k].bounds, window);
      add(out, n[k].bounds, window);
    }
    return;
  }
  add(out, old.bounds, window);
  add(out, now.bounds, window);
}

// The pixels of one segment's items that differ between two frames, where each was and is: the
// items both share at the start and at the end are kept (an item added or taken away in between
// moves no other); those in between are matched as their longest common run where the two are
// short enough, else in order.
void changed_items(const FrameSummary& before, std::span<const Item> old, const FrameSummary& after,
                   std::span<const Item> now, PixelRect window, std::vector<PixelRect>& out,
                   std::vector<std::uint16_t>& scratch) {
  const std::size_t shorter = std::min(old.size(), now.size());
  std::size_t head = 0;
  while (head < shorter && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  old = old.subspan(head, old.size() - head - tail);
  now = now.subspan(head, now.size() - head - tail);
  const std::size_t rows = old.size() + 1, columns = now.size() + 1;
  if (old.size() == now.size() || old.empty() || now.empty() ||
      old.size() * now.size() > kMatchedPairs) {
    for (std::size_t i = 0; i < std::max(old.size(), now.size()); ++i) {
      if (i < old.size() && i < now.size()) {
        if (!(old[i] == now[i])) changed_item(before, old[i], after, now[i], window, out);
      } else {
        add(out, i < old.size() ? old[i].bounds : now[i].bounds, window);
      }
    }
    return;
  }
  // common[i][j]: the longest common run of old[i..] and now[j..].
  scratch.assign(rows * columns, 0);
  const auto common = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
    return scratch[i * columns + j];
  };
  for (std::size_t i = old.size(); i-- > 0;)
    for (std::size_t j = now.size(); j-- > 0;)
      common(i, j) = old[i] == now[j] ? static_cast<std::uint16_t>(common(i + 1, j + 1) + 1)
                                      : std::max(common(i + 1, j), common(i, j + 1));
  std::size_t i = 0, j = 0;
  while (i < old.size() && j < now.size()) {
    if (old[i] == now[j]) {
      ++i;
      ++j;
    } else if (common(i + 1, j) >= common(i, j + 1)) {
      add(out, old[i++].bounds, window);
    } else {
      add(out, now[j++].bounds, window);
    }
  }
  for (; i < old.size(); ++i) add(out, old[i].bounds, window);
  for (; j < now.size(); ++j) add(out, now[j].bounds, window);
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
  // Too many: in rounds, each rectangle with the partner it costs least with, the cheapest pairs
  // first, each rectangle once a round, until few enough are left. A round halves them at most.
  if (rects.size() - first > most) {
    struct Pair {
      std::int64_t waste;
      std::size_t a, b;
    };
    std::vector<Pair> pairs;
    std::vector<char> merged;
    while (rects.size() - first > most) {
      pairs.clear();
      for (std::size_t i = first; i < rects.size(); ++i) {
        Pair best{std::numeric_limits<std::int64_t>::max(), i, i};
        for (std::size_t j = first; j < rects.size(); ++j)
          if (const std::int64_t w = waste(rects[i], rects[j]); j != i && w < best.waste)
            best = {w, i, j};
        pairs.push_back(best);
      }
      std::sort(pairs.begin(), pairs.end(),
                [](const Pair& x, const Pair& y) { return x.waste < y.waste; });
      merged.assign(rects.size(), 0);
      const std::size_t before = rects.size() - first;
      std::size_t left = before;
      for (const Pair& p : pairs) {
        if (left <= most) break;
        if (p.a == p.b || merged[p.a] || merged[p.b]) continue;
        rects[p.a] = rects[p.a].united(rects[p.b]);
        rects[p.b] = {};  // taken in
        merged[p.a] = merged[p.b] = 1;
        --left;
      }
      rects.erase(std::remove_if(rects.begin() + static_cast<std::ptrdiff_t>(first), rects.end(),
                                 [](const PixelRect& r) { return r.empty(); }),
                  rects.end());
      if (left == before) break;  // a single rectangle: nothing to pair
    }
  }
  // None overlap: each pixel is drawn once.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = first; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size();) {
        if (!rects[i].intersection(rects[j]).empty()) {
          take(i, j);
          merged = true;
        } else {
          ++j;
        }
      }
  }
}

void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out, std::vector<std::uint16_t>& scratch) {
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
    changed_items(*before, old_items.subspan(old.first, old.count), after,
                  new_items.subspan(now.first, now.count), window, out, scratch);
    // Within a pane first: its rectangles are few and most of them neighbours.
    merge(out, segment, kRectangleCost, std::numeric_limits<std::size_t>::max());
  }
  merge(out, first, kRectangleCost, kMaxRectangles);
}

}  // namespace ui::gl
