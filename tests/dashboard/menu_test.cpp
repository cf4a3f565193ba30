// The settings menu's small functions: the slider's rate, its label and the menu button's mark.
#include "src/screen/dashboard/menu.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace dashboard {
namespace {

using session::semver::Version;

// The rate is held within 1 to 30 and loses its fraction, so 5.9 gives 5 and 31 gives 30. NaN must
// give 1: it compares false with both bounds, and converting it to an integer would be undefined.
TEST(SettingsMenu, SliderValuesBecomeRatesTheStreamAccepts) {
  struct Row {
    float value;
    std::uint16_t rate;
  };
  const Row rows[] = {{1, 1},
                      {5.9f, 5},
                      {30, 30},
                      {31, 30},
                      {1e9f, 30},
                      {0.5f, 1},
                      {0, 1},
                      {-7, 1},
                      {std::numeric_limits<float>::quiet_NaN(), 1},
                      {std::numeric_limits<float>::infinity(), 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const auto m = update_rate_changed(row.value);
    EXPECT_EQ(std::get<DashboardMessage::UpdateRateChanged>(m.value).rate, row.rate);
  }
}

// Only a rate of 1 takes the singular.
TEST(SettingsMenu, RateLabels) {
  EXPECT_EQ(update_rate_label(1), "1 update/s");
  EXPECT_EQ(update_rate_label(5), "5 updates/s");
  EXPECT_EQ(update_rate_label(30), "30 updates/s");
}

TEST(SettingsMenu, MenuButtonMarksANewerReleaseByHowFarAheadItIs) {
  // The rows below are measured against this version: 0.2.3 differs in the patch, 0.3.0 in the
  // minor and 1.0.0 in the major number.
  const Version running{0, 2, 2, {}};
  struct Row {
    const char* name;
    std::optional<Version> newest;
    bool online;
    MenuGlyph glyph;
  };
  // Being offline changes the glyph only while there is no newer release; with patch 0.2.3
  // available, both the online and the offline row expect {true, 20}.
  const Row rows[] = {
      {"nothing new, online", std::nullopt, true, {false, std::nullopt}},
      {"nothing new, offline", std::nullopt, false, {false, 14}},
      {"a patch", Version{0, 2, 3, {}}, true, {true, 20}},
      {"a patch, offline", Version{0, 2, 3, {}}, false, {true, 20}},
      {"a minor", Version{0, 3, 0, {}}, true, {true, 14}},
      {"a major", Version{1, 0, 0, {}}, true, {true, 14}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(menu_glyph(row.newest, running, row.online), row.glyph);
  }
}

}  // namespace
}  // namespace dashboard
