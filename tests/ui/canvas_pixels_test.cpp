// Canvas edges as the software renderer (llvmpipe, one sample per pixel) draws them in a real
// window on the tests' X server: the feathered rim smooths slanted edges, and leaving it out
// along the axes, as the frame does, changes no pixel where those edges lie on pixel boundaries
// (as a chart draws them).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tests/ui/gl_window.hpp"
#include "ui/canvas/tessellator.hpp"
#include "ui/gl/backend.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/window/window.hpp"

namespace ui::canvas {
namespace {

constexpr Size kSize{160, 120};
constexpr Color kBackground{0.08F, 0.09F, 0.11F, 1};
constexpr Color kInk{0.9F, 0.85F, 0.3F, 1};

// What a chart draws on the pixel grid (lines on pixel centres, boxes on whole pixels) and off
// it (slanted lines, a diamond).
struct Scene {
  std::vector<Path> strokes;
  std::vector<Path> fills;
  std::vector<std::pair<Point, Size>> rectangles;
};

Scene on_the_grid() {
  Scene s;
  s.strokes.push_back(Path::line({10.5F, 5}, {10.5F, 90}));
  s.strokes.push_back(Path::line({0, 100.5F}, {160, 100.5F}));
  s.strokes.push_back(Path::rectangle_path({20.5F, 20.5F}, {30, 40}));
  s.rectangles.push_back({{60, 10}, {12, 50}});
  s.rectangles.push_back({{80, 30}, {90, 16}});
  s.fills.push_back(Path::rectangle_path({100, 70}, {20, 20}));
  return s;
}

Scene off_the_grid() {
  Scene s;
  s.strokes.push_back(Path::line({5, 110}, {150, 20}));
  s.strokes.push_back(Path{}.move_to({20, 10}).line_to({60, 60}).line_to({90, 15}));
  s.fills.push_back(
      Path{}.move_to({120, 40}).line_to({135, 55}).line_to({120, 70}).line_to({105, 55}).close());
  return s;
}

std::shared_ptr<const MeshData> tessellate(const Scene& scene, Feather feather) {
  Tessellator tessellator;
  Triangles all, one;
  const auto add = [&] {
    const auto first = static_cast<std::uint32_t>(all.vertices.size());
    all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
    for (std::size_t i = 0; i < one.vertices.size(); ++i)
      all.coverage.push_back(one.coverage_of(i));
    for (std::uint32_t i : one.indices) all.indices.push_back(first + i);
    one.clear();
  };
  for (const Path& p : scene.strokes) {
    tessellator.stroke(p, {.width = 1, .feather = feather}, one);
    add();
  }
  for (const Path& p : scene.fills) {
    tessellator.fill(p, FillRule::NonZero, one, feather);
    add();
  }
  for (const auto& [at, size] : scene.rectangles) {
    Tessellator::rectangle(at, size, one, feather);
    add();
  }
  auto mesh = std::make_shared<MeshData>();
  for (std::size_t i = 0; i < all.vertices.size(); ++i)
    mesh->vertices.push_back(
        {all.vertices[i].x, all.vertices[i].y, kInk.with_alpha(all.coverage[i])});
  mesh->indices = all.indices;
  return mesh;
}

class CanvasPixels : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::GlWindow::open(kSize, "canvas pixels");
    ASSERT_TRUE(opened) << opened.error();
    gl_.emplace(std::move(*opened));
  }

  // The pixels of `mesh` drawn whole by a software backend, RGBA rows bottom up.
  std::vector<std::uint8_t> drawn(std::shared_ptr<const MeshData> mesh) {
    auto backend =
        gl::Backend::create({.samples = 4, .window_shows_parts = false, .software = true});
    EXPECT_TRUE(backend) << backend.error();
    if (!backend) return {};
    DisplayList list;
    list.push(Layer::Base, Mesh{std::move(mesh)});
    (*backend)->draw(list, text_, kSize, 1, kBackground);
    glFinish();
    return gl_->pixels();
  }

  std::optional<test_support::GlWindow> gl_;
  typeset::Engine text_;
};

// Pixels neither the background nor the ink: the steps a smoothed edge takes between them.
std::size_t blended(const std::vector<std::uint8_t>& pixels) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const int red = pixels[i];
    if (red > 22 && red < 228) ++n;  // the background's red is 20, the ink's 230
  }
  return n;
}

// Along a pixel boundary a rim fades out before the next pixel's centre: the frame leaves rims
// out along the axes, with fewer vertices and the very same pixels.
TEST_F(CanvasPixels, RimsAlongPixelBoundariesAreLeftOutWithoutChangingAPixel) {
  const Scene scene = on_the_grid();
  const auto everywhere = tessellate(scene, Feather{0.5F, true});
  const auto off_boundaries = tessellate(scene, Feather{0.5F, false});
  const auto none = tessellate(scene, Feather{});
  EXPECT_EQ(off_boundaries->vertices.size(), none->vertices.size());
  EXPECT_LT(off_boundaries->vertices.size(), everywhere->vertices.size());
  const auto expected = drawn(everywhere);
  EXPECT_TRUE(expected == drawn(off_boundaries));
  EXPECT_TRUE(expected == drawn(none));
}

// Slanted edges keep their rim: they take steps between ink and background, which a single
// sample per pixel would not.
TEST_F(CanvasPixels, SlantedEdgesStaySmooth) {
  const Scene scene = off_the_grid();
  const auto smoothed = drawn(tessellate(scene, Feather{0.5F, false}));
  EXPECT_TRUE(smoothed == drawn(tessellate(scene, Feather{0.5F, true})));
  const std::size_t steps = blended(smoothed);
  EXPECT_GT(steps, 300u);
  EXPECT_LT(blended(drawn(tessellate(scene, Feather{}))), steps / 10);
}

}  // namespace
}  // namespace ui::canvas
