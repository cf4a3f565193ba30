#pragma once
// The configuration panel's cached state for one pane: its controls' states, the texts of its
// number inputs and its search lists. The pane's settings live in the pane alone.

namespace dashboard {

struct ConfigurationEditor {};

}  // namespace dashboard
