/*
 * Hands the drawing tests' text engine to the dashboard tests.
 */
#include "tests/dashboard/market_fixture.hpp"

#include "tests/visualization/drawing.hpp"

namespace dashboard::testing {

ui::typeset::Engine& text_engine() { return fixture::text_engine(); }

}  // namespace dashboard::testing
