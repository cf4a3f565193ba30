/*
 * Runs small canvas programs in a headless harness and checks what reaches the display list, the
 * cursor and the message list. The view function builds its program anew on a rebuild, so what
 * must last (the cache, the counters) lives in the fixture or the test and is handed in by
 * pointer. A draw goes from the program through the cache into a frame; the tests then look for
 * the recorded mesh and labels in the harness.
 */
#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/canvas/canvas.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/container.hpp"

namespace ui::canvas {
namespace {

struct Seen {
  int mouse = 0, keys = 0;
};

// Draws one cached layer and counts the events it is handed.
struct Chart {
  // Not owned: the three pointers refer to fixture members, which outlive the harness and the
  // copies of the program it holds.
  Cache* cache;
  Seen* seen;
  int* draws;

  std::vector<Geometry> draw(Rectangle bounds, Point) {
    return {cache->draw(bounds.size(), [&](Frame& f) {
      // Runs when the cache has to record, not when it replays, so the counter tells the two
      // apart.
      ++*draws;
      // Recorded before the text, which makes the mesh the first item of the geometry; the first
      // test reads it as recorded[0].
      f.fill_rectangle({0, 0}, {10, 10}, Color::WHITE);
      f.fill_text({.content = "42.0",
                   .position = {f.width(), f.height() / 2},
                   .horizontal_alignment = HorizontalAlignment::Right,
                   .vertical_alignment = VerticalAlignment::Center});
    })};
  }
  std::pair<Status, std::optional<int>> update(const Event& event, Rectangle, Point cursor) {
    if (std::holds_alternative<mouse::Event>(event)) ++seen->mouse;
    if (std::holds_alternative<keyboard::Event>(event)) ++seen->keys;
    // Ignored still comes with a message when the cursor's x is above zero, so a test can see that
    // an event's message is delivered although the program did not claim the event.
    return {Status::Ignored, cursor.x > 0 ? std::optional(1) : std::nullopt};
  }
  MouseInteraction mouse_interaction(Rectangle bounds, Point cursor) const {
    return bounds.contains(cursor) ? MouseInteraction::Crosshair : MouseInteraction::Idle;
  }
};

// A canvas program's cache, what it saw and how often it drew.
class CanvasWidget : public testing::Test {
 protected:
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  Cache cache;
  Seen seen;
  int draws = 0;
};

TEST_F(CanvasWidget, DrawsCachedGeometryAtItsBounds) {
  // The padding of 20 leaves the canvas 300 - 40 = 260 by 200 - 40 = 160, with its corner at (20,
  // 20).
  test::Harness<int> harness(*engine, {300, 200}, [&] {
    return Element<int>(
        Container<int>(Element<int>(canvas<int>(Chart{&cache, &seen, &draws}))).padding(20));
  });
  EXPECT_EQ(draws, 1);
  // Builds a new Chart around the same cache; the size is still 260 x 160, so the recording is
  // used again.
  harness.rebuild();
  EXPECT_EQ(draws, 1);  // the cache held

  std::shared_ptr<const MeshData> drawn;
  Vector origin;
  // Keeps the last mesh and the last translation of the layer; the program records a single
  // rectangle.
  for (const auto& p : harness.display_list().layer(Layer::Base)) {
    if (const auto* mesh = std::get_if<ui::Mesh>(&p)) drawn = mesh->data;
    if (const auto* t = std::get_if<PushTranslate>(&p)) origin = t->offset;
  }
  EXPECT_EQ(origin, (Vector{20, 20}));
  // The size must equal the canvas's own, so that the cache hands back its recording and leaves
  // the empty function unused. With another size there would be no mesh to compare.
  const auto& recorded = cache.draw({260, 160}, [](Frame&) {}).items();
  // Compares the pointers, not the vertices: equal meshes in two buffers would fail.
  EXPECT_EQ(drawn, std::get<ui::Mesh>(recorded[0]).data);  // shared, not copied

  const auto label = harness.find_text("42.0");
  ASSERT_TRUE(label.has_value());
  // The position is the canvas's own, without the offset of 20: x is the width 260 and y half of
  // 160. The box has no size because the text is anchored at a point.
  EXPECT_EQ(label->bounds, (Rectangle{260, 80, 0, 0}));
  EXPECT_EQ(label->horizontal, HorizontalAlignment::Right);
  EXPECT_EQ(label->vertical, VerticalAlignment::Center);

  // Lies within the canvas, which spans 20 to 280 across and 20 to 180 down.
  harness.move_cursor({100, 100});
  EXPECT_EQ(harness.interaction(), MouseInteraction::Crosshair);
}

TEST_F(CanvasWidget, EveryMouseAndKeyEventReachesTheProgram) {
  test::Harness<int> harness(*engine, {100, 100}, [&] {
    return Element<int>(canvas<int>(Chart{&cache, &seen, &draws}).width(50).height(50));
  });
  // The canvas is 50 x 50, so (90, 90) misses it, yet the program gets the event and its message
  // comes back.
  auto messages = harness.move_cursor({90, 90});  // outside the canvas
  EXPECT_EQ(messages, std::vector<int>{1});
  harness.key(KeyCode::Up);
  // Neither a mouse nor a keyboard event, so both counters must stay as they are.
  harness.send(window::Event{window::Resized{10, 10}});
  EXPECT_EQ(seen.mouse, 1);
  // One call of key() counts twice.
  EXPECT_EQ(seen.keys, 2);
}

// Labels drawn at the edges, as a chart's axes draw them: each shows whole or not at all, cut
// neither by the canvas's bounds nor by a clip of its own.
TEST_F(CanvasWidget, ATextShowsWholeOrNotAtAll) {
  struct Label {
    const char* content;
    Point position;
    HorizontalAlignment across;
    VerticalAlignment down;
    bool shown;
  };
  // A canvas of 100 x 50; the clip covers its right half.
  const Label labels[] = {
      {"inside", {50, 25}, HorizontalAlignment::Center, VerticalAlignment::Center, true},
      {"past the right edge",
       {110, 25},
       HorizontalAlignment::Right,
       VerticalAlignment::Center,
       false},
      {"flush right", {100, 25}, HorizontalAlignment::Right, VerticalAlignment::Center, true},
      {"Dec 2023", {5, 45}, HorizontalAlignment::Center, VerticalAlignment::Top, false},
      {"00:15", {70, 0}, HorizontalAlignment::Center, VerticalAlignment::Center, false},
      {"right", {50, 10}, HorizontalAlignment::Left, VerticalAlignment::Top, true},
  };
  struct Labels {
    Cache* cache;
    // The array's length is part of the type, so a new row in the table needs the 6 changed too.
    const Label (*labels)[6];
    std::vector<Geometry> draw(Rectangle bounds, Point) {
      return {cache->draw(bounds.size(), [&](Frame& f) {
        for (const Label& l : *labels) {
          // This label is drawn inside the clip below; its row serves the check of whether it
          // shows.
          if (std::string_view(l.content) == "right") continue;
          f.fill_text({.content = l.content,
                       .position = l.position,
                       .size = 12,
                       .horizontal_alignment = l.across,
                       .vertical_alignment = l.down});
        }
        // Positions inside are relative to the clip's corner: (0, 10) is (50, 10) on the canvas.
        // The second label starts at 50 - 20 = 30, inside the canvas but left of the clip, so it
        // must vanish whole.
        f.with_clip({50, 0}, {50, 50}, [&](Frame& half) {
          half.fill_text({.content = "right", .position = {0, 10}, .size = 12});
          half.fill_text({.content = "cut by the clip", .position = {-20, 30}, .size = 12});
        });
      })};
    }
  };
  // The window is larger than the canvas, so a label missing from the list was dropped for the
  // canvas's bounds and not for the window's.
  test::Harness<int> harness(*engine, {300, 200}, [&] {
    return Element<int>(
        Container<int>(Element<int>(canvas<int>(Labels{&cache, &labels}).width(100).height(50)))
            .padding(20));
  });
  for (const Label& label : labels) {
    SCOPED_TRACE(label.content);
    EXPECT_EQ(harness.find_text(label.content).has_value(), label.shown);
  }
  EXPECT_FALSE(harness.find_text("cut by the clip").has_value());
}

// A text recorded with its measure is placed by that measure where the geometry is drawn, frame
// after frame, without being laid out again: here a measure that claims a long text fits.
TEST_F(CanvasWidget, ATextRecordedWithItsMeasureIsNotMeasuredAgain) {
  struct Measured {
    Cache* cache;
    std::vector<Geometry> draw(Rectangle bounds, Point) {
      return {cache->draw(bounds.size(), [&](Frame& f) {
        // The claimed extent reaches 10 to the right of x = 90 and so ends at 100, the canvas's
        // width. Measured for real, the text would be dropped.
        f.fill_text({.content = "far wider than the canvas",
                     .position = {90, 20},
                     .extent = TextExtent{0, -5, 10, 5}});
        // The control: without an extent the text is measured, and the 10 left beside x = 90
        // cannot hold it.
        f.fill_text({.content = "also far wider than the canvas", .position = {90, 30}});
      })};
    }
  };
  test::Harness<int> harness(*engine, {100, 50}, [&] {
    return Element<int>(canvas<int>(Measured{&cache}).width(100).height(50));
  });
  EXPECT_TRUE(harness.find_text("far wider than the canvas").has_value());
  EXPECT_FALSE(harness.find_text("also far wider than the canvas").has_value());
}

}  // namespace
}  // namespace ui::canvas
