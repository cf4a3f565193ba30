#pragma once
// Everything the signed-in screen reacts to: stream items, the load and save results, the
// autosave tick, edits of the board and its panes, settings and overlays.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "data/dashboard/dashboard.hpp"
#include "data/market.hpp"
#include "data/request_error.hpp"
#include "data/session/semver.hpp"
#include "data/stream/client.hpp"
#include "src/screen/dashboard/board_message.hpp"
#include "src/screen/dashboard/configure_message.hpp"
#include "src/visualization/module_message.hpp"
#include "ui/pane_grid/hit.hpp"
#include "ui/runtime/runtime.hpp"

namespace dashboard {

// What the load task brings back: the saved dashboard, the moment it was read, and the markets.
struct LoadResult {
  Dashboard dashboard;
  ui::Instant loaded_at;
  data::Catalogue catalogue;
};

// Why the load failed, in its debug form; `network` marks the failures that keep the credential.
struct LoadError {
  std::string text;
  bool network = false;
};

struct DashboardMessage {
  struct Stream {
    stream::Item item;
  };
  struct Loaded {
    std::expected<LoadResult, LoadError> result;
    std::shared_ptr<stream::CommandSender> sender;
  };
  struct Tick {
    ui::Instant at;
  };
  struct Saved {
    std::expected<ui::Instant, data::RequestError> result;
  };
  struct ReleaseFound {
    session::semver::Version version;
  };
  struct LogOut {};
  struct ResetScale {};
  struct ScaleUp {};
  struct ScaleDown {};
  struct UpdateRateChanged {
    std::uint16_t rate;
  };
  struct UseUtcToggled {
    bool utc;
  };
  struct ToggleMenu {};
  struct CloseOverlay {};
  struct Configure {
    ui::pane_grid::Pane pane;
  };
  struct FocusAdjacent {
    std::uint8_t direction;  // up 0, down 1, left 2, right 3
  };
  struct Split {
    ui::pane_grid::Axis axis;
    ui::pane_grid::Pane pane;
  };
  struct Close {
    ui::pane_grid::Pane pane;
  };
  struct Resized {
    ui::pane_grid::ResizeEvent event;
  };
  struct Dragged {
    ui::pane_grid::DragEvent event;
  };
  struct Module {
    ui::pane_grid::Pane pane;
    visualization::ModuleMessage message;
  };
  struct Board {
    BoardMessage message;
  };
  struct Configuration {
    ConfigureMessage message;
  };
  struct ResetLayout {};
  struct Copy {};
  struct Paste {};
  struct PasteSettings {};
  struct PasteMarkets {};
  struct OpenWebsite {};
  struct DownloadUpdate {};
  struct OpenSupport {};
  struct OpenGuide {};
  struct OpenFeedback {};
  std::variant<Stream, Loaded, Tick, Saved, Board, Resized, Dragged, Split, ResetLayout, Close,
               Configure, Copy, Paste, PasteSettings, PasteMarkets, FocusAdjacent, Module,
               Configuration, LogOut, ScaleDown, ScaleUp, ResetScale, UpdateRateChanged,
               UseUtcToggled, CloseOverlay, ReleaseFound, OpenWebsite, DownloadUpdate, OpenSupport,
               OpenGuide, OpenFeedback, ToggleMenu>
      value;
};

}  // namespace dashboard
