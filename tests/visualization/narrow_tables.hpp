#pragma once
// What the two tables are checked against over the widths a pane can take: prices of every
// printed length, and the rule that no number loses its first digits or is drawn over another.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/visualization/numbers.hpp"
#include "tests/visualization/drawing.hpp"

namespace fixture {

struct PriceOfLength {
  double value;
  std::uint8_t precision;
  std::string text;
};

// Prices printing 4 to 15 characters ("9.99", ..., "999,999,999.99"), all nines so that every
// digit counts.
inline std::vector<PriceOfLength> prices_of_lengths_4_to_15() {
  std::vector<PriceOfLength> out;
  for (std::size_t length = 4; length <= 15; ++length) {
    for (int digits = 1; digits <= 10 && out.size() < length - 3; ++digits)
      for (std::uint8_t decimals = 0; decimals <= 8 && out.size() < length - 3; ++decimals) {
        const double value = (visualization::decimal_scale(digits) - 1) +
                             (1 - 1 / visualization::decimal_scale(decimals));
        std::string text = visualization::format_number(value, decimals);
        if (text.size() == length) out.push_back({value, decimals, std::move(text)});
      }
  }
  return out;
}

// Every text starts inside the pane (its first digits are never cut), ends inside it unless
// `may_run_over`, and no two visible texts meet.
inline ::testing::AssertionResult texts_fit(const std::vector<DrawnText>& texts, ui::Rectangle pane,
                                            bool may_run_over) {
  constexpr float kLeeway = 0.01f;  // character counts times the advance against shaped widths
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const DrawnText& t = texts[i];
    if (t.box.x < pane.x - kLeeway)
      return ::testing::AssertionFailure()
             << t.text << " starts at " << t.box.x << ", left of the pane at " << pane.x;
    if (!may_run_over && t.box.right() > pane.right() + kLeeway)
      return ::testing::AssertionFailure()
             << t.text << " ends at " << t.box.right() << ", past the pane at " << pane.right();
    const ui::Rectangle seen = t.visible.intersection(pane);
    for (std::size_t j = 0; j < i; ++j) {
      const ui::Rectangle shared = seen.intersection(texts[j].visible.intersection(pane));
      if (shared.width > kLeeway && shared.height > kLeeway)
        return ::testing::AssertionFailure() << t.text << " drawn over " << texts[j].text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Draws the table `view_of(price)` makes for each price at every width from 60 to 760 px and
// `height`, and checks texts_fit; a table drawing no more than `prices_only` texts shows only its
// prices, which may run past an edge they cannot fit inside.
template <class ViewOf>
void expect_numbers_fit_at_every_width(ViewOf view_of, float height, std::size_t prices_only) {
  for (const auto& price : prices_of_lengths_4_to_15()) {
    const auto view = view_of(price);
    for (float width = 60; width <= 760; ++width) {
      SCOPED_TRACE(::testing::Message() << price.text << " at " << width << " px");
      const auto texts = view.draw({width, height}).drawn();
      ASSERT_TRUE(texts_fit(texts, {0, 0, width, height}, texts.size() <= prices_only));
    }
  }
}

}  // namespace fixture
