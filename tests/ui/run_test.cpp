#include "ui/run.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ui/widget/text.hpp"

namespace {

using namespace ui;

struct App {
  using Flags = int;
  using Message = int;
  static inline int created = 0;
  static std::pair<App, Command<int>> create(int) {
    ++created;
    return {App{}, Command<int>::none()};
  }
  std::string title() const { return "t"; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1; }
  Color background_color() const { return Color::BLACK; }
  Command<int> update(int) { return {}; }
  Element<int> view() { return text("x"); }
  Subscription<int> subscription() const { return {}; }
};
static_assert(Application<App>);

// Without a display the window cannot be made: the start-up fails with the window kind, after
// the application was started inside the run time.
TEST(Run, WithoutADisplayFailsAsAWindowError) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto result = run<App>(Settings<int>{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, StartError::Kind::Window);
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_EQ(App::created, 1);
}

TEST(Run, ScaleFactorIsClamped) {
  const std::pair<double, double> cases[] = {{0.5, 1}, {2, 2}, {9, 4}, {NAN, 1}, {-INFINITY, 1}};
  for (auto [in, out] : cases) EXPECT_EQ(detail::clamp_scale(in), out) << in;
}

}  // namespace
