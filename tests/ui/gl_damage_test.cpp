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

FrameSummary summary(std::vector<FrameSummary::Region> regions, std::uint64_t rest = 7) {
  return {std::move(regions), rest};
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
      {"both changed", two, summary({{kLeft, 4}, {kRight, 3}}), {kLeft, kRight}},
      {"something outside the panes", two, summary({{kLeft, 1}, {kRight, 2}}, 8), {kWindow}},
      {"a pane more", two, summary({{kLeft, 1}, {kRight, 2}, {kRight, 2}}), {kWindow}},
      {"a pane moved",
       two,
       summary({{kLeft, 1}, {{120, 0, 80, 100}, 2}}),
       {kRight}},  // its new place lies inside its old one
      {"a pane moved out",
       summary({{kLeft, 1}, {{120, 0, 80, 100}, 2}}),
       two,
       {{120, 0, 80, 100}, kRight}},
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
