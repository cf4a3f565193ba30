#pragma once
// The market vocabulary the saved dashboard is built from.
#include "data/float.hpp"
#include "data/interval.hpp"
#include "data/market_id.hpp"

namespace dashboard {

using data::Float;
using data::Interval;
using data::MarketId;

}  // namespace dashboard
