/*
 * Checks the triangles the tessellator makes for fills and strokes by measuring them, so most
 * checks hold however a shape is cut up. The local fill and stroke helpers turn a path into
 * triangles without a rim. Those are then summed into an area, or probed at points chosen to lie
 * just inside or outside an edge. The feather tests call the tessellator directly and read an
 * interpolated coverage at a point, which follows the renderer's reading of plain rims and of
 * ramps. A few vertex counts pin down where vertices are shared or left out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string_view>
#include <utility>

#include "ui/canvas/tessellator.hpp"

namespace ui::canvas {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each triangle counts by its absolute size, so winding does not matter. Overlapping triangles
// count twice: an expected area therefore also checks that no part is emitted more than once.
double area(const Triangles& t) {
  double sum = 0;
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    const Point a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]],
                c = t.vertices[t.indices[i + 2]];
    sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return sum;
}

bool covered(const Triangles& t, Point p) {
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    const Point a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]],
                c = t.vertices[t.indices[i + 2]];
    // Twice the signed area of u, v and p, so its sign tells the side of the edge p lies on. A
    // point is inside when all three signs agree, whichever way the triangle winds, and a zero
    // lets points on the border count as covered.
    auto side = [&](Point u, Point v) {
      return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
    };
    const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
  }
  return false;
}

// The share of its colour a point takes whose coverage interpolates to `value`, as the renderer
// reads a ramp.
float share(float value) {
  if (value >= 0) return value;
  // Ramp values run downwards from -1 on the outer side, so -value - 1 is the distance in from
  // there. With a rim of half a pixel, -1.25 gives 0.25, within the rim. -1.75 gives 0.75, past
  // the line's own side, and counts as full.
  const float r = -value - 1;
  return r > 0.5F ? 1 : r;
}

// The coverage the triangles give `p`: the most any triangle holding it gives there; 0 where none
// holds it.
float coverage_at(const Triangles& t, Point p) {
  float best = 0;
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    const std::uint32_t ia = t.indices[i], ib = t.indices[i + 1], ic = t.indices[i + 2];
    const Point a = t.vertices[ia], b = t.vertices[ib], c = t.vertices[ic];
    // Twice the signed area, by which the weights u and v are divided; its sign cancels out, so
    // either winding works. A triangle without area would divide by zero and is passed over.
    const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (d == 0) continue;
    const float u = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    const float v = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    const float w = 1 - u - v;
    // Rounding can put a point on an edge shared by two triangles slightly outside both; the slack
    // keeps it from falling between them.
    constexpr float kSlack = -1e-4F;
    if (u < kSlack || v < kSlack || w < kSlack) continue;
    const float ca = t.coverage_of(ia), cb = t.coverage_of(ib), cc = t.coverage_of(ic);
    // A triangle is all ramp or none, and a ramp's last vertex on its outer side.
    EXPECT_EQ(ca < 0, cc < 0);
    // Mixed kinds would interpolate to values that mean nothing: halfway between 1 and -2 lies
    // -0.5, which share() would turn into a negative coverage.
    EXPECT_EQ(cb < 0, cc < 0);
    EXPECT_TRUE(cc >= 0 || cc == -1);
    best = std::max(best, share(u * ca + v * cb + w * cc));
  }
  return best;
}

// A new tessellator for each call, so no result can depend on a shape drawn before.
Triangles fill(const Path& path, FillRule rule) {
  Tessellator tessellator;
  Triangles out;
  tessellator.fill(path, rule, out);
  return out;
}

Triangles stroke(const Path& path, StrokeShape shape) {
  Tessellator tessellator;
  Triangles out;
  tessellator.stroke(path, shape, out);
  return out;
}

Path pentagram() {
  Path path;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees visit every second tip of a pentagon, starting at the top at (50, 10),
    // so the edges cross and wind twice around the centre.
    const float angle = static_cast<float>(i * 2) * 2 * std::numbers::pi_v<float> / 5;
    const Point p{50 + 40 * std::sin(angle), 50 - 40 * std::cos(angle)};
    i == 0 ? path.move_to(p) : path.line_to(p);
  }
  return std::move(path.close());
}

TEST(CanvasFill, SimpleAndConcaveShapesCoverTheirArea) {
  Path l_shape;
  l_shape.move_to({0, 0})
      .line_to({10, 0})
      .line_to({10, 4})
      .line_to({4, 4})
      .line_to({4, 10})
      .line_to({0, 10})
      .close();
  struct Case {
    Path path;
    double area;
  };
  // The L is a 10 by 4 bar plus a 4 by 6 one: 40 + 24 = 64. The circle is approximated by straight
  // edges, hence the tolerance of 2 percent. None of the shapes overlaps itself, so both rules
  // must agree.
  const Case cases[] = {
      {Path::rectangle_path({2, 3}, {10, 5}), 50},
      {std::move(l_shape), 64},
      {Path::circle_path({0, 0}, 10), std::numbers::pi * 100},
  };
  for (const auto& c : cases) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
      EXPECT_NEAR(area(fill(c.path, rule)), c.area, c.area * 0.02);
    }
  }
}

TEST(CanvasFill, RulesDifferOnOverlapsAndSelfCrossings) {
  // Two overlapping squares drawn the same way round.
  Path squares = Path::rectangle_path({0, 0}, {10, 10});
  squares.rectangle({5, 5}, {10, 10});
  // The squares share a 5 by 5 corner: 200 - 25 = 175 when it counts once, 200 - 50 = 150 when it
  // is a hole.
  EXPECT_NEAR(area(fill(squares, FillRule::NonZero)), 175, 1e-3);
  EXPECT_NEAR(area(fill(squares, FillRule::EvenOdd)), 150, 1e-3);
  EXPECT_TRUE(covered(fill(squares, FillRule::NonZero), {7, 7}));
  EXPECT_FALSE(covered(fill(squares, FillRule::EvenOdd), {7, 7}));

  // The star's centre winds twice: inside for non-zero, a hole for even-odd.
  const Path star = pentagram();
  EXPECT_TRUE(covered(fill(star, FillRule::NonZero), {50, 50}));
  EXPECT_FALSE(covered(fill(star, FillRule::EvenOdd), {50, 50}));
  // Two units below the top tip, inside an arm that winds once, so even-odd fills it too.
  EXPECT_TRUE(covered(fill(star, FillRule::EvenOdd), {50, 12}));
}

TEST(CanvasFill, SkipsPointsThatAreNotFinite) {
  Path path;
  path.move_to({0, 0})
      .line_to({10, 0})
      .line_to({kNaN, 5})
      .line_to({10, 10})
      .line_to({kInf, -kInf})
      .line_to({0, 10})
      .close();
  // Dropping a point joins its neighbours directly, which leaves the four corners of a 10 by 10
  // square.
  EXPECT_NEAR(area(fill(path, FillRule::NonZero)), 100, 1e-3);

  Path hopeless;
  // One coordinate that is not finite is enough to drop a point, so nothing remains to fill.
  hopeless.move_to({kNaN, kNaN}).line_to({kInf, 0}).line_to({0, -kInf}).close();
  EXPECT_TRUE(fill(hopeless, FillRule::EvenOdd).indices.empty());
  EXPECT_TRUE(fill(Path{}, FillRule::NonZero).indices.empty());
}

TEST(CanvasStroke, CapsExtendTheLineEnds) {
  const Path line = Path::line({0, 0}, {10, 0});
  struct Case {
    LineCap cap;
    double area;
  };
  // The body is 10 by 2. Square caps add half the width at both ends, 2 * 1 * 2 = 4; round ones
  // add two half discs of radius 1, together pi. Round and square differ by about 0.86, so a
  // tolerance of 0.4 still tells them apart.
  const Case cases[] = {
      {LineCap::Butt, 20}, {LineCap::Square, 24}, {LineCap::Round, 20 + std::numbers::pi}};
  for (auto [cap, expected] : cases) {
    EXPECT_NEAR(area(stroke(line, {2, cap, LineJoin::Miter})), expected, 0.4) << int(cap);
  }
}

TEST(CanvasStroke, JoinsFillTheOuterCornerAsAsked) {
  Path corner;
  corner.move_to({0, 0}).line_to({10, 0}).line_to({10, 10});
  // The outer corner of the miter is (11, -1). The bevel cuts it along x - y = 11, where the tip
  // has 11.6 and the other point 10.6. The tip is also about 1.13 from the bend, beyond the round
  // join's radius of 1.
  const Point tip{10.8F, -0.8F};    // only a miter reaches here
  const Point bevel{10.3F, -0.3F};  // every join covers this
  const auto miter = stroke(corner, {2, LineCap::Butt, LineJoin::Miter});
  const auto flat = stroke(corner, {2, LineCap::Butt, LineJoin::Bevel});
  const auto round = stroke(corner, {2, LineCap::Butt, LineJoin::Round});
  EXPECT_TRUE(covered(miter, tip));
  EXPECT_FALSE(covered(flat, tip));
  EXPECT_FALSE(covered(round, tip));
  for (const auto* t : {&miter, &flat, &round}) EXPECT_TRUE(covered(*t, bevel));

  // A hairpin beyond the miter limit falls back to a bevel.
  Path hairpin;
  // The segments are about 3 degrees apart, so a full miter would reach some 40 units past the
  // bend and cover (14, 0).
  hairpin.move_to({0, 0}).line_to({10, 0}).line_to({0, 0.5F});
  EXPECT_FALSE(covered(stroke(hairpin, {2, LineCap::Butt, LineJoin::Miter}), {14, 0}));
}

TEST(CanvasStroke, ClosedRectangleOutline) {
  const auto outline =
      stroke(Path::rectangle_path({0, 0}, {10, 10}), {2, LineCap::Butt, LineJoin::Miter});
  // The points at (-0.9, -0.9) and (10.9, 10.9) are covered only if those corners are joined; butt
  // ends meeting there would leave them open.
  for (Point p : {Point{-0.9F, -0.9F}, Point{10.9F, 10.9F}, Point{5, 0.5F}, Point{0, 5}})
    EXPECT_TRUE(covered(outline, p)) << p.x << "," << p.y;
  EXPECT_FALSE(covered(outline, {5, 5}));
}

TEST(CanvasStroke, BreaksAtPointsThatAreNotFinite) {
  Path path;
  path.move_to({0, 0}).line_to({10, 0}).line_to({kNaN, 0}).line_to({20, 0}).line_to({30, 0});
  const auto t = stroke(path, {2, LineCap::Butt, LineJoin::Miter});
  // Two separate pieces of 10 by 2. Unlike a fill, a stroke does not bridge the dropped point,
  // which would give 60.
  EXPECT_NEAR(area(t), 40, 1e-3);
  EXPECT_FALSE(covered(t, {15, 0}));
  for (float width : {0.0F, -1.0F, kNaN, kInf})
    EXPECT_TRUE(stroke(path, {width, LineCap::Round, LineJoin::Round}).indices.empty());
}

TEST(CanvasFeather, RimFadesOutOnlyOutsideTheShape) {
  constexpr float kFeather = 0.5F;
  Path ell;  // concave: the rim must not spill into its notch
  ell.move_to({0, 0}).line_to({10, 0}).line_to({10, 4}).line_to({4, 4}).line_to({4, 10});
  ell.line_to({0, 10}).close();
  Tessellator tessellator;
  Triangles rectangle, filled, stroked, bent;
  // A bare number as the feather asks for rims along the axes too, which the rectangle's cases
  // below rely on.
  Tessellator::rectangle({0, 0}, {10, 10}, rectangle, kFeather);
  tessellator.fill(ell, FillRule::NonZero, filled, kFeather);
  const StrokeShape line{
      .width = 2, .cap = LineCap::Butt, .join = LineJoin::Miter, .feather = kFeather};
  tessellator.stroke(Path::line({0, 5}, {10, 5}), line, stroked);
  tessellator.stroke(Path{}.move_to({0, 0}).line_to({10, 10}).line_to({20, 0}), line, bent);
  // Its two segments share their ramp's middle at the bend: 6 and 5 vertices, and the join's 6.
  EXPECT_EQ(bent.vertices.size(), 17U);
  struct Case {
    const Triangles* shape;
    Point at;
    float expected;
  };
  // A rim falls from 0.5 on the edge to 0 half a pixel out, so a quarter pixel out reads 0.25. For
  // the bent line that is 1 + 0.25 from its middle, or 0.883883 along each axis; the last point,
  // 1.5 out, lies on the rim's outer side.
  const Case cases[] = {
      {&rectangle, {5, 5}, 1},
      {&rectangle, {5, 9.9F}, 1},
      {&rectangle, {5, -0.25F}, 0.25F},
      {&rectangle, {10.25F, 5}, 0.25F},
      {&rectangle, {5, -0.6F}, 0},
      {&filled, {2, 2}, 1},
      {&filled, {6, 4.25F}, 0.25F},
      {&filled, {4.25F, 7}, 0.25F},
      {&filled, {6, 6}, 0},
      {&filled, {4.6F, 7}, 0},
      {&stroked, {5, 5}, 1},
      {&stroked, {5, 3.75F}, 0.25F},
      {&stroked, {5, 6.25F}, 0.25F},
      {&stroked, {5, 3.4F}, 0},
      // A quarter of a pixel out from either side of each segment, slanted.
      {&bent, {5, 5}, 1},
      {&bent, {4.116117F, 5.883883F}, 0.25F},
      {&bent, {5.883883F, 4.116117F}, 0.25F},
      {&bent, {15, 5}, 1},
      {&bent, {15.883883F, 5.883883F}, 0.25F},
      {&bent, {14.116117F, 4.116117F}, 0.25F},
      {&bent, {16.06066F, 6.06066F}, 0},
  };
  for (const auto& [shape, at, expected] : cases)
    EXPECT_NEAR(coverage_at(*shape, at), expected, 1e-3) << at.x << "," << at.y;

  // The shape itself is drawn whole, as without a rim; one coverage per vertex.
  for (const Triangles* t : {&rectangle, &filled, &stroked, &bent})
    ASSERT_EQ(t->coverage.size(), t->vertices.size());
  Triangles whole;
  // Keeps the triangles whose three corners have full coverage, which leaves out the rim. Their
  // area must equal that of the fill without a feather, so the rim neither eats into the shape nor
  // widens its solid part.
  for (std::size_t i = 0; i + 2 < filled.indices.size(); i += 3)
    if (filled.coverage[filled.indices[i]] == 1 && filled.coverage[filled.indices[i + 1]] == 1 &&
        filled.coverage[filled.indices[i + 2]] == 1)
      for (int k = 0; k < 3; ++k) whole.indices.push_back(filled.indices[i + k]);
  whole.vertices = filled.vertices;
  EXPECT_NEAR(area(whole), area(fill(ell, FillRule::NonZero)), 1e-3);
}

TEST(CanvasFeather, NoRimWithoutAFeather) {
  Triangles rectangle;
  Tessellator::rectangle({0, 0}, {10, 10}, rectangle);
  const Triangles line = stroke(Path::line({0, 0}, {10, 0}), {2, LineCap::Round, LineJoin::Round});
  // as_const gives both pointers the same type, without which the list's element type could not be
  // deduced.
  for (const Triangles* t : {&std::as_const(rectangle), &line}) {
    for (std::size_t i = 0; i < t->vertices.size(); ++i) EXPECT_EQ(t->coverage_of(i), 1);
  }
  EXPECT_EQ(rectangle.vertices.size(), 4U);
  EXPECT_EQ(coverage_at(rectangle, {5, -0.25F}), 0);
}

// Edges along the axes can go without a rim: they show no steps, and their fade lies within one
// row or column of pixels. Slanted edges keep theirs.
TEST(CanvasFeather, NoRimAlongTheAxesWhereAsked) {
  const Feather slanted_only{0.5F, false};
  Tessellator tessellator;
  struct Case {
    const char* name;
    std::function<void(Triangles&)> draw;
    Point outside;  // a quarter pixel out from an edge
    float coverage;
  };
  const StrokeShape line{.width = 1, .feather = slanted_only};
  // The lambdas hold the tessellator and the stroke shape by reference and run one after another
  // in the loop below, so a single tessellator serves several shapes in turn. The slanted line's
  // point is 0.5 + 0.25 from its middle, or 0.53 along each axis.
  const Case cases[] = {
      {"a line on a pixel centre",
       [&](Triangles& t) {
         tessellator.stroke(Path::line({10.5F, 0}, {10.5F, 20}), line, t);
       },
       {11.25F, 10},
       0},
      {"a line between pixel centres",
       [&](Triangles& t) {
         tessellator.stroke(Path::line({10.25F, 0}, {10.25F, 20}), line, t);
       },
       {11, 10},
       0},
      {"a slanted line",
       [&](Triangles& t) {
         tessellator.stroke(Path::line({0, 0}, {20, 20}), line, t);
       },
       {10.53F, 9.47F},
       0.25F},
      {"a box at fractions",
       [&](Triangles& t) {
         Tessellator::rectangle({2.5F, 3.2F}, {10, 5}, t, slanted_only);
       },
       {12.75F, 5},
       0},
      {"a filled outline along the axes",
       [&](Triangles& t) {
         tessellator.fill(Path::rectangle_path({2, 3}, {10, 5}), FillRule::NonZero, t,
                          slanted_only);
       },
       {1.75F, 5},
       0},
      {"a filled diamond",
       [&](Triangles& t) {
         tessellator.fill(
             Path{}.move_to({10, 0}).line_to({20, 10}).line_to({10, 20}).line_to({0, 10}).close(),
             FillRule::NonZero, t, slanted_only);
       },
       {15.176777F, 4.823223F},
       0.25F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Triangles t;
    c.draw(t);
    EXPECT_NEAR(coverage_at(t, c.outside), c.coverage, 1e-3);
    // No rim vertex at all where no edge takes one, and then no coverage kept either.
    const bool rim = std::ranges::any_of(t.coverage, [](float v) { return v < 1; });
    // Ramp values are negative and so below 1 as well, which lets the same test find the slanted
    // line's ramp and the diamond's plain rim.
    EXPECT_EQ(rim, c.coverage > 0);
    EXPECT_EQ(t.coverage.empty(), !rim);
  }
  // A path with both: the slanted edges alone get a rim.
  Triangles both;
  tessellator.fill(Path{}.move_to({0, 0}).line_to({10, 0}).line_to({0, 10}).close(),
                   FillRule::NonZero, both, slanted_only);
  // A quarter pixel out from (5, 5), the middle of the slanted edge: 0.25 / sqrt(2) is 0.176777
  // along each axis. The next two points are as far out from the straight edges, where no triangle
  // holds them.
  EXPECT_NEAR(coverage_at(both, {5.176777F, 5.176777F}), 0.25F, 1e-3);
  EXPECT_EQ(coverage_at(both, {5, -0.25F}), 0);
  EXPECT_EQ(coverage_at(both, {-0.25F, 5}), 0);
}

}  // namespace
}  // namespace ui::canvas
