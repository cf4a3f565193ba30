// Canvas edges as the software renderer (llvmpipe, one sample per pixel) draws them in a real
// window on the tests' X server: the feathered rim smooths slanted edges, and leaving it out
// along the axes, as the frame does, changes no pixel where those edges lie on pixel boundaries
// (as a chart draws them).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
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

// One mesh of `shapes` in order, each in its colour.
std::shared_ptr<const MeshData> mesh_of(
    const std::vector<std::pair<const Triangles*, Color>>& shapes) {
  auto mesh = std::make_shared<MeshData>();
  for (const auto& [t, color] : shapes) {
    const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
    for (std::size_t i = 0; i < t->vertices.size(); ++i)
      mesh->vertices.push_back(
          {t->vertices[i].x, t->vertices[i].y, color.with_alpha(color.a * t->coverage_of(i))});
    for (std::uint32_t i : t->indices) mesh->indices.push_back(first + i);
  }
  return mesh;
}

std::shared_ptr<const MeshData> tessellate(const Scene& scene, Feather feather) {
  Tessellator tessellator;
  std::vector<Triangles> shapes(scene.strokes.size() + scene.fills.size() +
                                scene.rectangles.size());
  auto shape = shapes.begin();
  for (const Path& p : scene.strokes)
    tessellator.stroke(p, {.width = 1, .feather = feather}, *shape++);
  for (const Path& p : scene.fills) tessellator.fill(p, FillRule::NonZero, *shape++, feather);
  for (const auto& [at, size] : scene.rectangles)
    Tessellator::rectangle(at, size, *shape++, feather);
  std::vector<std::pair<const Triangles*, Color>> inked;
  for (const Triangles& t : shapes) inked.emplace_back(&t, kInk);
  return mesh_of(inked);
}

// The most two pictures' channels differ by.
int most_apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int most = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    most = std::max(most, std::abs(a[i] - b[i]));
  return most;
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

// A slanted line and the rims along its sides are drawn from one coverage ramp; it takes the
// pixels of the line drawn whole with a rim of its own along each side, fading from half
// coverage on the side to none a rim width out.
TEST_F(CanvasPixels, ALineAndItsRimsAsOneRampTakeTheSamePixels) {
  constexpr float kRim = 0.5F;
  struct Line {
    Point a, b;
    float width;
  };
  const Line lines[] = {{{5, 110}, {150, 20}, 1},
                        {{20, 10}, {60, 100}, 1.5F},
                        {{70, 15}, {155, 60}, 3},
                        {{90, 115}, {140, 70}, 0.6F}};
  Tessellator tessellator;
  Triangles ramp, rims;
  for (const Line& l : lines) {
    tessellator.stroke(Path::line(l.a, l.b), {.width = l.width, .feather = {kRim, false}}, ramp);
    const float length = std::hypot(l.b.x - l.a.x, l.b.y - l.a.y);
    const float nx = -(l.b.y - l.a.y) / length, ny = (l.b.x - l.a.x) / length;
    const auto at = [&](Point p, float out) { return Point{p.x + nx * out, p.y + ny * out}; };
    const float hw = l.width / 2;
    const auto quad = [&](float from, float to, float coverage_from, float coverage_to) {
      const auto first = static_cast<std::uint32_t>(rims.vertices.size());
      for (Point p : {at(l.a, from), at(l.b, from), at(l.b, to), at(l.a, to)})
        rims.vertices.push_back(p);
      for (float c : {coverage_from, coverage_from, coverage_to, coverage_to})
        rims.coverage.push_back(c);
      for (std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) rims.indices.push_back(first + i);
    };
    quad(-hw, hw, 1, 1);
    quad(hw, hw + kRim, 0.5F, 0);
    quad(-hw, -hw - kRim, 0.5F, 0);
  }
  const auto expected = drawn(mesh_of({{&rims, kInk}}));
  const auto got = drawn(mesh_of({{&ramp, kInk}}));
  EXPECT_LE(most_apart(got, expected), 1);  // rounding where a pixel's centre lies on a side
  EXPECT_GT(blended(got), 300U);
}

// An area under a line along its slanted edge, as a price chart draws it: the line, wider than
// the rim reaches, hides the area's rim, which can be left out.
TEST_F(CanvasPixels, ARimUnderAWiderLineChangesNoPixel) {
  const Path edge =
      Path{}.move_to({5, 100}).line_to({40, 30}).line_to({70, 60}).line_to({110, 20}).line_to(
          {150, 80});
  Path area = edge;
  area.line_to({150, 100}).close();
  const Feather rim{0.5F, false};
  Tessellator tessellator;
  Triangles line, with_rim, without_rim;
  tessellator.stroke(edge, {.width = 1.5F, .feather = rim}, line);
  tessellator.fill(area, FillRule::NonZero, with_rim, rim);
  tessellator.fill(area, FillRule::NonZero, without_rim);
  const Color shade = kInk.with_alpha(0.1F);
  const auto expected = drawn(mesh_of({{&with_rim, shade}, {&line, kInk}}));
  EXPECT_EQ(most_apart(drawn(mesh_of({{&without_rim, shade}, {&line, kInk}})), expected), 0);
  // Where no line covers it, the rim shows.
  EXPECT_GT(
      most_apart(drawn(mesh_of({{&without_rim, shade}})), drawn(mesh_of({{&with_rim, shade}}))), 0);
}

}  // namespace
}  // namespace ui::canvas
