#include "data/dashboard/local.hpp"

namespace dashboard {

std::optional<Local> Local::parse(std::string_view) { return std::nullopt; }

}  // namespace dashboard
