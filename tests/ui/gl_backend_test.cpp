// The GL backend in a real window on the tests' X server, whose renderer is a software one
// (llvmpipe): it draws one sample per pixel there, keeps multisampling where the renderer is taken
// for hardware, and after a frame in which one pane changed, redraws that pane alone while the
// window shows what a frame drawn whole would show.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/xvfb.hpp"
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

std::vector<std::uint8_t> pixels() {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kSize.width * kSize.height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(kSize.width), static_cast<GLsizei>(kSize.height), GL_RGBA,
               GL_UNSIGNED_BYTE, out.data());
  return out;
}

class GlBackend : public testing::Test {
 protected:
  void SetUp() override {
    auto server = test_support::Xvfb::start(400, 300);
    ASSERT_TRUE(server) << server.error();
    xvfb_.emplace(std::move(*server));
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    WindowSettings settings;
    settings.size = kSize;
    settings.resizable = false;
    auto window = Window::create(settings, "backend test", Mode::Windowed);
    ASSERT_TRUE(window) << window.error().message;
    window_ = std::move(*window);
    ASSERT_EQ(window_->framebuffer_size(), kSize);
  }

  std::unique_ptr<gl::Backend> backend(std::optional<bool> software) {
    auto b = gl::Backend::create(
        {.samples = 4, .window_shows_parts = window_->can_show_parts(), .software = software});
    EXPECT_TRUE(b) << b.error();
    return b ? std::move(*b) : nullptr;
  }

  std::optional<test_support::Xvfb> xvfb_;
  std::unique_ptr<Window> window_;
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
    EXPECT_EQ(drawn->redrawn(), (std::vector<gl::PixelRect>{{100, 0, 100, 100}}));
    glFinish();
    const auto kept = pixels();

    auto whole = backend(software);
    ASSERT_TRUE(whole);
    whole->draw(board(kGreen), text_, kSize, 1, kBackground);
    glFinish();
    EXPECT_TRUE(kept == pixels());
  }
}

}  // namespace
