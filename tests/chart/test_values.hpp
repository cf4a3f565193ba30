#pragma once
// Values several chart tests use: the non-finite inputs and a plain red to find in drawings.
#include <limits>

#include "ui/geometry.hpp"

namespace chart {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
inline const ui::Color kRed{1, 0, 0, 1};

}  // namespace chart
