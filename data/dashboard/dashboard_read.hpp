#pragma once
// Reading a document that holds a saved dashboard, such as the settings service's reply.
// Internal to the dashboard library.
#include <expected>
#include <optional>
#include <string_view>

#include "data/dashboard/dashboard.hpp"
#include "data/json.hpp"

namespace dashboard::detail {

// Reads the document's root, storing the dashboard it holds, if any, in the second argument.
using DashboardRoot = bool (*)(data::json::Cursor&, std::optional<Dashboard>&);

// Reads `text` with `root`, then the pane configurations of the dashboard it found.
std::expected<std::optional<Dashboard>, ReadError> read_with_dashboard(std::string_view text,
                                                                       DashboardRoot root);

// Reads a dashboard record at the cursor into `out`; null gives none.
bool read_dashboard_value(data::json::Cursor& c, std::optional<Dashboard>& out);

}  // namespace dashboard::detail
