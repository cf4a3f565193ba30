#pragma once
// The plain records of the chart series that the pane bodies derive from market data; the chart
// engine draws them.
#include "chart/series.hpp"

namespace visualization {

using chart::CandleBar;
using chart::TickBar;
using chart::TickPoint;
using chart::VolumeBar;

}  // namespace visualization
