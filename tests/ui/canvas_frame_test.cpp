#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/support/library_symbols.hpp"
#include "ui/canvas/cache.hpp"

namespace ui::canvas {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 0.5F};

TEST(CanvasFrame, RecordsInOrderAndMergesNeighbouringMeshes) {
  Frame frame({100, 50});
  frame.fill_rectangle({0, 0}, {10, 10}, kRed);
  frame.stroke(Path::line({0, 20}, {10, 25}), Stroke{}.with_color(kBlue));
  frame.fill_text({.content = "1.5", .position = {5, 5}});
  frame.fill(Path::rectangle_path({0, 0}, {1, 1}), Fill{kRed, FillRule::EvenOdd});
  const Geometry geometry = frame.into_geometry();
  const auto& items = geometry.items();
  ASSERT_EQ(items.size(), 3U);
  // Slanted edges come with their feathered rim: the rectangle is its 4 corners (6 indices), the
  // slanted line, with the rims along its sides, a ramp across it: 3 vertices at each end, 4
  // triangles.
  const MeshData& first = *std::get<ui::Mesh>(items[0]).data;
  EXPECT_EQ(first.vertices.size(), 10U);
  EXPECT_EQ(first.indices.size(), 18U);
  EXPECT_EQ(first.vertices.front().color, kRed);
  // The ramp's middle a rim width (half a pixel) and half the line's width in from its outer
  // sides.
  EXPECT_EQ(first.vertices[4].color, kBlue.with_alpha(-2 * kBlue.a));
  EXPECT_EQ(first.vertices[5].color, kBlue.with_alpha(-kBlue.a));
  EXPECT_EQ(first.vertices.back().color, kBlue.with_alpha(-kBlue.a));
  EXPECT_EQ(first.indices.back(), 6U);  // the stroke's indices follow the rectangle's vertices
  EXPECT_EQ(std::get<Text>(items[1]).content, "1.5");
  EXPECT_TRUE(std::holds_alternative<ui::Mesh>(items[2]));
}

TEST(CanvasFrame, TranslationMovesWhatFollowsAndSaveRestoresIt) {
  Frame frame({100, 100});
  frame.translate({10, 20});
  frame.with_save([](Frame& f) {
    f.translate({5, 5});
    f.fill_text({.content = "inner", .position = {1, 1}});
  });
  frame.fill_text({.content = "outer",
                   .position = {1, 1},
                   .horizontal_alignment = HorizontalAlignment::Right,
                   .vertical_alignment = VerticalAlignment::Center});
  frame.with_clip({30, 30}, {20, 10}, [](Frame& f) { f.fill_rectangle({0, 0}, {2, 2}, kRed); });
  const Geometry geometry = frame.into_geometry();
  const auto& items = geometry.items();
  ASSERT_EQ(items.size(), 5U);
  EXPECT_EQ(std::get<Text>(items[0]).position, (Point{16, 26}));
  const Text& outer = std::get<Text>(items[1]);
  EXPECT_EQ(outer.position, (Point{11, 21}));
  EXPECT_EQ(outer.horizontal_alignment, HorizontalAlignment::Right);
  EXPECT_EQ(outer.vertical_alignment, VerticalAlignment::Center);
  EXPECT_EQ(std::get<Clip>(items[2]).bounds, (Rectangle{40, 50, 20, 10}));
  const MeshVertex& corner = std::get<ui::Mesh>(items[3]).data->vertices[0];
  EXPECT_EQ((Point{corner.x, corner.y}), (Point{40, 50}));
  EXPECT_TRUE(std::holds_alternative<EndClip>(items[4]));
}

TEST(CanvasFrame, DropsWhatIsNotFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Frame frame({10, 10});
  frame.fill_rectangle({nan, 0}, {1, 1}, kRed);
  frame.fill_rectangle({0, 0}, {1, std::numeric_limits<float>::infinity()}, kRed);
  frame.fill_text({.content = "x", .position = {0, nan}});
  EXPECT_TRUE(frame.into_geometry().empty());
}

TEST(CanvasCache, KeepsGeometryForItsSizeUntilCleared) {
  Cache cache;
  int draws = 0;
  auto draw = [&](Frame& f) {
    ++draws;
    f.fill_rectangle({0, 0}, f.size(), kRed);
  };
  const Geometry first = cache.draw({40, 30}, draw);
  const Geometry again = cache.draw({40, 30}, draw);
  EXPECT_EQ(draws, 1);
  EXPECT_TRUE(first.same(again));

  const Geometry resized = cache.draw({41, 30}, draw);
  EXPECT_EQ(draws, 2);
  EXPECT_FALSE(first.same(resized));

  cache.clear();
  EXPECT_TRUE(cache.empty());
  cache.draw({41, 30}, draw);
  EXPECT_EQ(draws, 3);
  // A geometry handed out earlier stays intact after the cache moved on.
  const MeshVertex& corner = std::get<ui::Mesh>(first.items()[0]).data->vertices[2];
  EXPECT_EQ((Point{corner.x, corner.y}), (Point{40, 30}));
}

TEST(CanvasCache, ARedrawReservesEveryMeshAndItem) {
  Cache cache;
  // Three rectangles (12 vertices), a text, then five rectangles (20 vertices): the text splits
  // the meshes, and neither count is what doubling growth would reserve.
  auto draw = [](Frame& f) {
    for (int i = 0; i < 3; ++i) f.fill_rectangle({0, 0}, {1, 1}, kRed);
    f.fill_text({.content = "split", .position = {1, 1}});
    for (int i = 0; i < 5; ++i) f.fill_rectangle({0, 0}, {1, 1}, kBlue);
  };
  cache.draw({10, 10}, draw);
  cache.clear();
  const Geometry again = cache.draw({10, 10}, draw);
  const auto& items = again.items();
  ASSERT_EQ(items.size(), 3U);
  const MeshData& second = *std::get<ui::Mesh>(items[2]).data;
  EXPECT_EQ(second.vertices.size(), 20U);
  EXPECT_EQ(second.vertices.capacity(), 20U);
  EXPECT_EQ(second.indices.capacity(), second.indices.size());
  EXPECT_EQ(Frame::recorded(again).items, 3U);
}

// Where the renderer smooths edges itself (several samples per pixel), shapes get no rim; a cache
// drawn the other way is drawn again.
TEST(CanvasCache, EdgesFeatheredOnlyWhileAsked) {
  Cache cache;
  int draws = 0;
  const auto draw = [&](Frame& f) {
    ++draws;
    f.stroke(Path::line({0, 0}, {10, 7}), Stroke{}.with_color(kRed));
  };
  const auto rim = [](const Geometry& g) {
    const auto& vertices = std::get<ui::Mesh>(g.items()[0]).data->vertices;
    return std::ranges::any_of(vertices, [](const MeshVertex& v) { return v.color.a < 1; });
  };
  ASSERT_TRUE(feathered_edges());
  EXPECT_TRUE(rim(cache.draw({10, 10}, draw)));
  set_feathered_edges(false);
  const Geometry plain = cache.draw({10, 10}, draw);
  set_feathered_edges(true);
  EXPECT_EQ(draws, 2);
  EXPECT_FALSE(rim(plain));
}

// Every vertex drawn passes through the append of a fill or stroke: a call per vertex (a growing
// list's out-of-line append, as a compiler may leave it when it sees many files at once) costs
// more than the tessellation before it. The toolkit's library holds no such call.
TEST(CanvasFrame, MeshesGrowWithoutACallPerVertex) {
#ifndef VANTORRA_UI_LIBRARY
  GTEST_SKIP() << "a debug build inlines almost nothing";
#else
  const auto symbols = test_support::defined_symbols(VANTORRA_UI_LIBRARY);
  if (!symbols) GTEST_SKIP() << "nm cannot read " << VANTORRA_UI_LIBRARY;
  EXPECT_FALSE(symbols->empty());
  for (const char* growth :
       {"std::vector<ui::MeshVertex, std::allocator<ui::MeshVertex> >::emplace_back",
        "std::vector<ui::MeshVertex, std::allocator<ui::MeshVertex> >::push_back"})
    EXPECT_EQ(test_support::symbols_containing(*symbols, growth), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace ui::canvas
