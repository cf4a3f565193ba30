// The GL backend in a real window on the tests' X server, whose renderer is a software one
// (llvmpipe): it draws one sample per pixel there, keeps multisampling where the renderer is taken
// for hardware, and after a frame in which one pane changed, redraws only what changed in that
// pane while the window shows what a frame drawn whole would show.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/fonts.hpp"
#include "tests/ui/gl_window.hpp"
#include "ui/gl/backend.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/window/window.hpp"

namespace {

using namespace ui;

constexpr Size kSize{200, 100};
constexpr Color kBackground{0.1F, 0.1F, 0.12F, 1};

// Two panes side by side, each clipped to its half; `right` is the right pane's colour.
DisplayList board(Color right) {
  DisplayList list;
  list.push(Layer::Base, PushClip{{0, 0, 100, 100}});
  list.push(Layer::Base, Quad{{10, 10, 80, 80}, {0.8F, 0.2F, 0.2F, 1}, 12, 2, Color::WHITE});
  list.push(Layer::Base, PopClip{});
  list.push(Layer::Base, PushClip{{100, 0, 100, 100}});
  list.push(Layer::Base, Quad{{110, 10, 80, 80}, right, 12});
  list.push(Layer::Base, PopClip{});
  return list;
}

class GlBackend : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::GlWindow::open(kSize, "backend test");
    ASSERT_TRUE(opened) << opened.error();
    gl_.emplace(std::move(*opened));
  }

  std::vector<std::uint8_t> pixels() const { return gl_->pixels(); }

  std::unique_ptr<gl::Backend> backend(std::optional<bool> software) {
    auto b = gl::Backend::create(
        {.samples = 4, .window_shows_parts = gl_->window().can_show_parts(), .software = software});
    EXPECT_TRUE(b) << b.error();
    return b ? std::move(*b) : nullptr;
  }

  std::optional<test_support::GlWindow> gl_;
  typeset::Engine text_;
};

TEST_F(GlBackend, MultisamplesOnlyWhereTheRendererIsHardware) {
  struct Case {
    std::optional<bool> software;
    int samples;
  };
  // Without a word the renderer's name tells: llvmpipe is a software one.
  const Case cases[] = {{std::nullopt, 0}, {true, 0}, {false, 4}};
  for (const auto& [software, samples] : cases) {
    auto b = backend(software);
    ASSERT_TRUE(b);
    b->draw(board(Color::WHITE), text_, kSize, 1, kBackground);
    EXPECT_EQ(b->samples(), samples) << software.value_or(-1);
  }
}

TEST_F(GlBackend, RedrawsOnlyThePaneThatChanged) {
  constexpr Color kBlue{0.2F, 0.3F, 0.9F, 1}, kGreen{0.2F, 0.8F, 0.3F, 1};
  for (std::optional<bool> software : {std::optional<bool>{}, std::optional<bool>{false}}) {
    SCOPED_TRACE(software ? "taken for hardware" : "software");
    auto drawn = backend(software);
    ASSERT_TRUE(drawn);
    drawn->draw(board(kBlue), text_, kSize, 1, kBackground);
    EXPECT_EQ(drawn->redrawn(), (std::vector<gl::PixelRect>{{0, 0, 200, 100}}));
    drawn->draw(board(kBlue), text_, kSize, 1, kBackground);
    EXPECT_TRUE(drawn->redrawn().empty());
    drawn->draw(board(kGreen), text_, kSize, 1, kBackground);
    // The changed quad alone, with the pixel of room its smoothed edge takes.
    EXPECT_EQ(drawn->redrawn(), (std::vector<gl::PixelRect>{{109, 9, 82, 82}}));
    glFinish();
    const auto kept = pixels();

    auto whole = backend(software);
    ASSERT_TRUE(whole);
    whole->draw(board(kGreen), text_, kSize, 1, kBackground);
    glFinish();
    EXPECT_TRUE(kept == pixels());
  }
}

// A pane of rows as a table draws them: a row's band, its text over it; a price tag over the
// rows at `tag_y`; a line of a chart; the pane's title outside its clip, as a pane grid draws it.
struct Rows {
  std::vector<std::string> texts{"40,971.3", "40,974.8", "40,977.6", "40,979.9", "40,981.9"};
  float tag_y = 30;
  float line_end = 60;      // how far right the line reaches in the pane
  bool extra_band = false;  // a band more between the rows and the tag
  bool menu = false;        // a menu over both panes, in the overlay
  friend bool operator==(const Rows&, const Rows&) = default;
};

DisplayList rows_board(const Rows& r) {
  DisplayList list;
  list.push(Layer::Base, PushClip{{0, 0, 100, 100}});
  list.push(Layer::Base, Quad{{10, 10, 80, 80}, {0.8F, 0.2F, 0.2F, 1}, 12, 2, Color::WHITE});
  list.push(Layer::Base, PopClip{});
  auto text = [&](Layer layer, Rectangle bounds, std::string_view content, Color color) {
    TextRun run;
    run.bounds = bounds;
    run.offset = list.store_text(content);
    run.length = static_cast<std::uint32_t>(content.size());
    run.color = color;
    run.size = 12;
    run.wrap = false;
    list.push(layer, run);
  };
  text(Layer::Base, {104, 0, 96, 12}, "pane", Color::WHITE);
  list.push(Layer::Base, PushClip{{100, 12, 100, 88}});
  for (std::size_t i = 0; i < r.texts.size(); ++i) {
    const float y = 14 + 15 * static_cast<float>(i);
    list.push(Layer::Base, Quad{{100, y, 60, 13}, {0.1F, 0.4F, 0.1F, 1}});
    text(Layer::Base, {104, y, 90, 13}, r.texts[i], {0.3F, 0.9F, 0.4F, 1});
  }
  if (r.extra_band) list.push(Layer::Base, Quad{{150, 20, 40, 40}, {0.2F, 0.2F, 0.7F, 0.5F}});
  list.push(Layer::Base, Quad{{160, r.tag_y, 40, 12}, {0.5F, 0.1F, 0.1F, 1}, 2});
  text(Layer::Base, {162, r.tag_y, 38, 12}, "41022", Color::WHITE);
  auto line = std::make_shared<MeshData>();
  line->vertices = {{100, 95, Color::WHITE},
                    {100 + r.line_end, 80, Color::WHITE},
                    {100 + r.line_end, 82, Color::WHITE},
                    {100, 97, Color::WHITE}};
  line->indices = {0, 1, 2, 0, 2, 3};
  list.push(Layer::Base, Mesh{line});
  list.push(Layer::Base, PopClip{});
  if (r.menu) {
    list.push(Layer::Overlay, Quad{{60, 40, 80, 40}, {0.2F, 0.2F, 0.25F, 1}, 4, 1, Color::WHITE});
    text(Layer::Overlay, {64, 44, 70, 12}, "Log out", Color::WHITE);
  }
  return list;
}

// Within a pane only what changed is drawn again, and the window shows what a frame drawn whole
// shows: text changed over a band, a tag moved over the rows, a band added, a line grown, a menu
// over both panes and gone again.
TEST_F(GlBackend, RedrawsOnlyWhatChangedInAPane) {
  const auto fonts = test_fonts::make_engine();
  constexpr gl::PixelRect kRowsPane{100, 12, 100, 88};
  const Rows before;
  struct Case {
    const char* what;
    Rows first, then;
    bool within_the_pane;  // the redrawn parts lie in the rows' pane, smaller than it
  };
  Rows text, moved, band, grown, menu;
  text.texts[2] = "40,977.9";
  moved.tag_y = 60;
  band.extra_band = true;
  grown.line_end = 90;
  menu.menu = true;
  const Case cases[] = {
      {"a row's text", before, text, true},   {"a tag moved", before, moved, true},
      {"a band added", before, band, true},   {"a line grown", before, grown, true},
      {"a menu opened", before, menu, false}, {"a menu closed", menu, before, false}};
  for (std::optional<bool> software : {std::optional<bool>{}, std::optional<bool>{false}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(software ? "taken for hardware: " : "software: ") + c.what);
      auto drawn = backend(software);
      ASSERT_TRUE(drawn);
      drawn->draw(rows_board(c.first), *fonts, kSize, 1, kBackground);
      drawn->draw(rows_board(c.then), *fonts, kSize, 1, kBackground);
      std::int64_t area = 0;
      for (const gl::PixelRect& r : drawn->redrawn()) {
        area += std::int64_t{r.width} * r.height;
        if (c.within_the_pane) {
          EXPECT_EQ(r.intersection(kRowsPane), r);
        }
      }
      EXPECT_GT(area, 0);
      if (c.within_the_pane) {
        EXPECT_LT(area, std::int64_t{kRowsPane.width} * kRowsPane.height);
      }
      glFinish();
      const auto kept = pixels();

      auto whole = backend(software);
      ASSERT_TRUE(whole);
      whole->draw(rows_board(c.then), *fonts, kSize, 1, kBackground);
      glFinish();
      EXPECT_TRUE(kept == pixels());
    }
  }
}

// Frame after frame drawn in parts, each step changing something else (and one changing nothing),
// the window shows at every frame what that frame drawn whole shows; also at a fractional scale,
// where the items' edges fall between pixels.
TEST_F(GlBackend, AFrameDrawnInPartsEqualsItDrawnWhole) {
  const auto fonts = test_fonts::make_engine();
  std::vector<Rows> frames(1);
  auto next = [&](auto change) {
    frames.push_back(frames.back());
    change(frames.back());
  };
  next([](Rows& r) { r.texts[2] = "40,977.9"; });
  next([](Rows& r) { r.tag_y = 60; });
  next([](Rows&) {});
  next([](Rows& r) {
    r.texts[0] = "40,980.0";
    r.texts[4] = "40,9";
    r.extra_band = true;
  });
  next([](Rows& r) {
    r.line_end = 90;
    r.tag_y = 52;
  });
  next([](Rows& r) { r.menu = true; });
  next([](Rows& r) { r.texts[1] = "40,974.85"; });
  next([](Rows& r) {
    r.menu = false;
    r.extra_band = false;
  });
  next([](Rows& r) { r.line_end = 20; });
  for (std::optional<bool> software : {std::optional<bool>{}, std::optional<bool>{false}}) {
    for (const float scale : {1.0F, 0.75F}) {
      SCOPED_TRACE(std::string(software ? "taken for hardware" : "software") + " at scale " +
                   std::to_string(scale));
      std::vector<std::vector<std::uint8_t>> whole_frames;
      {
        auto whole = backend(software);
        ASSERT_TRUE(whole);
        for (const Rows& frame : frames) {
          whole->window_lost_frame();
          whole->draw(rows_board(frame), *fonts, kSize, scale, kBackground);
          glFinish();
          whole_frames.push_back(pixels());
        }
      }
      auto drawn = backend(software);
      ASSERT_TRUE(drawn);
      for (std::size_t i = 0; i < frames.size(); ++i) {
        drawn->draw(rows_board(frames[i]), *fonts, kSize, scale, kBackground);
        if (i > 0) {
          EXPECT_EQ(drawn->redrawn().empty(), frames[i] == frames[i - 1]) << "frame " << i;
        }
        glFinish();
        EXPECT_TRUE(whole_frames[i] == pixels()) << "frame " << i;
      }
    }
  }
}

}  // namespace
