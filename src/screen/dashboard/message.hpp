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
#include "data/debug.hpp"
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

// What the load task brings back: the stream's command sender handed through, the markets, the
// saved dashboard and the moment it was read.
struct LoadedDashboard {
  std::shared_ptr<stream::CommandSender> sender;
  data::Catalogue catalogue;
  Dashboard dashboard;
  ui::Instant loaded_at;
};

// Which side of the load failed, with its request failure.
struct LoadError {
  enum class Side : std::uint8_t { Market, Dashboard };
  Side side = Side::Market;
  data::FetchError error;

  // A failure for want of a network (a reply cut off mid-body included), after which the stored
  // credential is kept.
  bool network() const;
};
// "Market(RequestFailed(Timeout))", the side named by its variant.
void debug(data::DebugWriter& w, const LoadError& error);

struct DashboardMessage {
  struct Stream {
    stream::Item item;
  };
  struct Loaded {
    std::expected<LoadedDashboard, LoadError> result;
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
  // Configure, Split, Close, ResetLayout, Copy and the pastes name the pane that was focused when
  // their key or title-bar button was pressed, and act on it while the grid is idle; one for a
  // pane closed since is dropped.
  struct Configure {
    ui::pane_grid::Pane pane;
  };
  struct FocusAdjacent {
    ui::pane_grid::Direction direction;  // up 0, down 1, left 2, right 3
  };
  struct Split {
    ui::pane_grid::Pane pane;
    ui::pane_grid::Axis axis;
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
  // An edit from the configuration panel, for the pane the panel showed.
  struct Configuration {
    ui::pane_grid::Pane pane;
    ConfigureMessage message;
  };
  struct ResetLayout {
    ui::pane_grid::Pane pane;
  };
  struct Copy {
    ui::pane_grid::Pane pane;
  };
  struct Paste {
    ui::pane_grid::Pane pane;
  };
  struct PasteSettings {
    ui::pane_grid::Pane pane;
  };
  struct PasteMarkets {
    ui::pane_grid::Pane pane;
  };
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
