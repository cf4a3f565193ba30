/*
 * Publishes window resizes and moves the test's clock to check what the stream reports: each
 * resize at once as unsettled, then the last size again as settled once kResizeSettleTime has
 * passed without another. Taking the reports empties them, so each check sees just what came since
 * the previous one.
 */
#include "ui/window_resizes.hpp"

#include <gtest/gtest.h>

#include "ui/testing/effects.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

class WindowResizesTest : public ::testing::Test {
 protected:
  void SetUp() override { fx.subscribe(window_resizes()); }
  void resize(std::uint32_t w, std::uint32_t h) {
    fx.publish(window::Event{window::Resized{w, h}});
  }
  test::Effects<WindowResize> fx;
};

TEST_F(WindowResizesTest, ASingleResizeIsReportedAtOnceAndOnceMoreWhenSettled) {
  resize(800, 600);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{800, 600, false}}));
  fx.advance(kResizeSettleTime - 1ms);
  EXPECT_TRUE(fx.take().empty());
  fx.advance(1ms);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{800, 600, true}}));
  fx.advance(10s);
  EXPECT_TRUE(fx.take().empty());
}

TEST_F(WindowResizesTest, TenResizesApartSettleOnceTwoSecondsAfterTheLast) {
  std::vector<WindowResize> expected;
  for (std::uint32_t i = 0; i < 10; ++i) {
    resize(500 + i, 400 + i);
    expected.push_back({500 + i, 400 + i, false});
    fx.advance(100ms);
  }
  EXPECT_EQ(fx.take(), expected);
  // The loop already let 100 ms pass after the last resize, so this reaches its settling time
  // exactly. The earlier sizes must not settle on their own.
  fx.advance(kResizeSettleTime - 100ms);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{509, 409, true}}));
}

TEST_F(WindowResizesTest, AResizeJustBeforeTheEndStartsANewWait) {
  resize(800, 600);
  fx.advance(kResizeSettleTime - 1ms);
  resize(900, 700);
  fx.advance(1ms);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{800, 600, false}, {900, 700, false}}));
  // One millisecond of the second wait has passed already, so this stops one short of its end. The
  // first size never settles.
  fx.advance(kResizeSettleTime - 2ms);
  EXPECT_TRUE(fx.take().empty());
  fx.advance(1ms);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{900, 700, true}}));
}

TEST_F(WindowResizesTest, OtherEventsAreIgnoredAndAStoppedStreamSettlesNothing) {
  fx.publish(window::Event{window::CloseRequested{}});
  fx.publish(mouse::Event{mouse::CursorMoved{{1, 2}}});
  EXPECT_TRUE(fx.take().empty());
  resize(640, 480);
  // Replacing the subscription with an empty one stops the stream during its wait: the immediate
  // report remains, the settled one never comes.
  fx.subscribe({});
  fx.advance(5s);
  EXPECT_EQ(fx.take(), (std::vector<WindowResize>{{640, 480, false}}));
}

TEST(WindowResizes, IdentityIsFixedPerSettlingTime) {
  EXPECT_EQ(window_resizes().identities(), window_resizes().identities());
  EXPECT_NE(window_resizes().identities(), window_resizes(1s).identities());
}

}  // namespace
