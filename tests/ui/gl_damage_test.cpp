#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/gl/damage.hpp"
#include "ui/gl/software_renderer.hpp"

namespace ui::gl {
namespace {

constexpr PixelRect kWindow{0, 0, 200, 100};
constexpr PixelRect kLeft{0, 0, 100, 100};
constexpr PixelRect kRight{100, 0, 100, 100};

struct Pane {
  PixelRect bounds;
  std::uint64_t digest;  // of the one item it draws over all of itself
};

// Frames of whole panes: each a region drawing one item.
FrameSummary summary(std::vector<Pane> panes, std::uint64_t whole = 7) {
  FrameSummary s;
  s.whole = whole;
  for (const Pane& pane : panes) {
    s.segments.push_back(
        {true, pane.bounds, static_cast<std::uint32_t>(s.items.size()), 1, pane.digest});
    s.items.push_back({pane.digest, pane.bounds});
  }
  return s;
}

using Piece = FrameSummary::Piece;

// An item of a pane: a quad or a mesh, or a text run with its glyphs.
struct PaneItem {
  std::uint64_t digest;
  PixelRect bounds;
  std::vector<Piece> glyphs = {};
};

// A frame of one pane over the window, drawing `items`.
FrameSummary pane_of(std::vector<PaneItem> items) {
  FrameSummary s;
  Digest digest;
  for (const PaneItem& item : items) {
    FrameSummary::Item recorded;
    recorded.digest = item.digest;
    recorded.bounds = item.bounds;
    recorded.first_piece = static_cast<std::uint32_t>(s.pieces.size());
    recorded.piece_count = static_cast<std::uint32_t>(item.glyphs.size());
    s.pieces.insert(s.pieces.end(), item.glyphs.begin(), item.glyphs.end());
    s.items.push_back(recorded);
    digest.add(static_cast<const Piece&>(recorded));
  }
  s.segments.push_back(
      {true, kWindow, 0, static_cast<std::uint32_t>(items.size()), digest.value()});
  return s;
}

TEST(GlDamage, RedrawsOnlyTheRegionsThatChanged) {
  const FrameSummary two = summary({{kLeft, 1}, {kRight, 2}});
  struct Case {
    const char* what;
    std::optional<FrameSummary> before;
    FrameSummary after;
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"first frame", std::nullopt, two, {kWindow}},
      {"nothing changed", two, two, {}},
      {"one pane changed", two, summary({{kLeft, 1}, {kRight, 3}}), {kRight}},
      // Side by side, one rectangle over both costs no more than the two.
      {"both changed", two, summary({{kLeft, 4}, {kRight, 3}}), {kWindow}},
      {"something over every pane", two, summary({{kLeft, 1}, {kRight, 2}}, 8), {kWindow}},
      {"a pane more", two, summary({{kLeft, 1}, {kRight, 2}, {kRight, 2}}), {kWindow}},
      {"a pane moved",
       two,
       summary({{kLeft, 1}, {{120, 0, 80, 100}, 2}}),
       {kRight}},  // its new place lies inside its old one
      {"a pane moved out", summary({{kLeft, 1}, {{120, 0, 80, 100}, 2}}), two, {kRight}},
      {"cut to the window",
       summary({{{150, 50, 100, 100}, 1}}),
       summary({{{150, 50, 100, 100}, 2}}),
       {{150, 50, 50, 50}}},
      {"off the window", summary({{{300, 0, 10, 10}, 1}}), summary({{{300, 0, 10, 10}, 2}}), {}},
  };
  for (const auto& c : cases) {
    std::vector<PixelRect> out;
    damage(c.before ? &*c.before : nullptr, c.after, kWindow, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// Within a pane only the items that changed are drawn again, where they were and where they are;
// an item added or taken away moves no other.
TEST(GlDamage, RedrawsOnlyTheItemsThatChangedInAPane) {
  constexpr PixelRect kRow1{0, 0, 200, 10}, kRow2{0, 10, 200, 10}, kRow9{0, 90, 200, 10};
  constexpr PixelRect kTag{150, 40, 40, 10}, kTagMoved{150, 60, 40, 10};
  const FrameSummary rows = pane_of({{1, kRow1}, {2, kRow2}, {3, kTag}, {9, kRow9}});
  struct Case {
    const char* what;
    FrameSummary after;
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"a row's text", pane_of({{1, kRow1}, {5, kRow2}, {3, kTag}, {9, kRow9}}), {kRow2}},
      {"two rows apart", pane_of({{5, kRow1}, {2, kRow2}, {3, kTag}, {6, kRow9}}), {kRow1, kRow9}},
      {"two rows together",
       pane_of({{5, kRow1}, {6, kRow2}, {3, kTag}, {9, kRow9}}),
       {{0, 0, 200, 20}}},
      // Its two places lie near: one rectangle over both costs less than two.
      {"a tag moved",
       pane_of({{1, kRow1}, {2, kRow2}, {3, kTagMoved}, {9, kRow9}}),
       {kTag.united(kTagMoved)}},
      {"an item added",
       pane_of({{1, kRow1}, {2, kRow2}, {4, kTagMoved}, {3, kTag}, {9, kRow9}}),
       {kTagMoved}},
      {"an item taken away", pane_of({{1, kRow1}, {3, kTag}, {9, kRow9}}), {kRow2}},
      // The item added no longer lines the items after it up with the wrong ones.
      {"an item added and a row changed",
       pane_of({{1, kRow1}, {4, kTagMoved}, {2, kRow2}, {3, kTag}, {8, kRow9}}),
       {kTagMoved, kRow9}},
  };
  for (const auto& c : cases) {
    std::vector<PixelRect> out;
    damage(&rows, c.after, kWindow, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// Of a text run that kept its number of glyphs, only the glyphs that changed are drawn again.
TEST(GlDamage, RedrawsOnlyTheGlyphsThatChangedInAText) {
  constexpr PixelRect kOne{100, 0, 8, 12}, kTwo{108, 0, 8, 12}, kThree{116, 0, 8, 12},
      kFour{124, 0, 8, 12};
  const PixelRect run = kOne.united(kThree);
  const FrameSummary price = pane_of({{1, run, {{11, kOne}, {12, kTwo}, {13, kThree}}}});
  struct Case {
    const char* what;
    FrameSummary after;
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"the last digit", pane_of({{2, run, {{11, kOne}, {12, kTwo}, {14, kThree}}}}), {kThree}},
      {"a glyph more",
       pane_of({{3, run.united(kFour), {{11, kOne}, {12, kTwo}, {13, kThree}, {15, kFour}}}}),
       {run.united(kFour)}},
  };
  for (const auto& c : cases) {
    std::vector<PixelRect> out;
    damage(&price, c.after, kWindow, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// Rectangles are merged where one over both costs less than the two, never left more than the
// most a frame affords, and never left overlapping.
TEST(GlDamage, MergesRectanglesByWhatTheyCost) {
  struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    int cost;
    std::size_t most;
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"apart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, 50, 8, {{0, 0, 10, 10}, {100, 100, 10, 10}}},
      {"near", {{0, 0, 10, 10}, {0, 12, 10, 10}}, 50, 8, {{0, 0, 10, 22}}},
      {"inside", {{0, 0, 50, 50}, {10, 10, 5, 5}}, 0, 8, {{0, 0, 50, 50}}},
      {"a chain, merged as it grows",
       {{0, 0, 10, 10}, {20, 0, 10, 10}, {10, 0, 10, 10}},
       0,
       8,
       {{0, 0, 30, 10}}},
      {"too many: the cheapest pair",
       {{0, 0, 10, 10}, {100, 0, 10, 10}, {30, 0, 10, 10}},
       0,
       2,
       {{0, 0, 40, 10}, {100, 0, 10, 10}}},
      // A cross costs more as one rectangle, but its middle would be drawn twice.
      {"overlapping whatever it costs",
       {{0, 40, 100, 10}, {45, 0, 10, 100}},
       0,
       8,
       {{0, 0, 100, 100}}},
  };
  for (const auto& c : cases) {
    std::vector<PixelRect> rects = c.rects;
    merge(rects, 0, c.cost, c.most);
    EXPECT_EQ(rects, c.expected) << c.what;
  }
}

TEST(GlDamage, DigestTellsFramesApart) {
  auto of = [](std::initializer_list<float> values) {
    Digest d;
    for (float v : values) d.add(v);
    return d.value();
  };
  EXPECT_EQ(of({1, 2, 3}), of({1, 2, 3}));
  EXPECT_NE(of({1, 2, 3}), of({1, 3, 2}));
  EXPECT_NE(of({1, 2}), of({1, 2, 0}));
  Digest odd, longer;  // a tail shorter than a word still counts, with its length
  odd.add("abc", 3);
  longer.add("abc\0", 4);
  EXPECT_NE(odd.value(), longer.value());
}

TEST(GlSoftwareRenderer, KnowsTheRenderersThatDrawOnTheProcessor) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"GDI Generic", true},
      {"Microsoft Basic Render Driver", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"virgl (Intel(R) UHD Graphics)", false},
      {"", false},
  };
  for (const auto& [renderer, software] : cases)
    EXPECT_EQ(is_software_renderer(renderer), software) << renderer;
}

}  // namespace
}  // namespace ui::gl
