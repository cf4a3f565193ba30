#include "data/dashboard/dashboard.hpp"
