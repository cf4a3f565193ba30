#pragma once
// The signed-in screen: loading until the stream hands over its sender and the saved dashboard
// and the market list are read, then the selected board as a grid of panes fed by the stream,
// edited by the user and saved one second after the last edit.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/market_data.hpp"
#include "src/release/release_info.hpp"
#include "src/screen/dashboard/active_board.hpp"
#include "src/screen/dashboard/board_bar.hpp"
#include "src/screen/dashboard/menu.hpp"
#include "src/screen/dashboard/message.hpp"
#include "src/screen/dashboard/stream_failure_log.hpp"
#include "src/visualization/theme.hpp"
#include "ui/command.hpp"
#include "ui/element.hpp"
#include "ui/event.hpp"

namespace dashboard {

inline constexpr std::size_t kMaxPanes = 30;

// Which overlay stands at the right of the board; the menu's widget states live only while it is
// open.
struct ScreenMode {
  struct Menu {
    MenuState state;
  };
  struct Normal {};
  struct Configure {};
  std::variant<Menu, Normal, Configure> value{Normal{}};

  template <class Mode>
  bool is() const {
    return std::holds_alternative<Mode>(value);
  }
};

// The state that exists once the dashboard is loaded.
struct LoadedState {
  std::shared_ptr<stream::CommandSender> sender;
  std::vector<Board> previous;
  ActiveBoard board;
  std::vector<Board> next;
  BoardEditor board_editor;
  data::Catalogue catalogue;
  // The catalogue's markets indexed for the market searches once, when the list arrives.
  std::shared_ptr<const MarketIndex> market_index;
  data::MarketData market_data;
  std::uint16_t update_rate = 5;
  bool use_utc = false;
  std::int32_t time_offset = 0;
  ScreenMode mode{};
  bool online = true;
  // The module copied by Copy; stays until the next copy, across boards.
  std::optional<visualization::PaneState> clipboard{};
  // A subscription set the full command channel refused; offered again on the next stream item.
  bool subscriptions_pending = false;
  // The pairs last offered to the stream, to tell which top-of-book streams a new set stops.
  stream::TopicSet topics{};
  ReleaseInfo release = release::current();
  // The top bar's logo and menu buttons.
  ui::ButtonState logo_button{};
  ui::ButtonState menu_button{};
};

// Where the signed-in screen reaches outside: the service its loads and saves go to, the clock
// edits are stamped with, the browser, and the allocator's free memory. The application answers
// through its services; tests pass a manual clock and record the links and the memory handed back.
class DashboardEffects {
 public:
  virtual ~DashboardEffects() = default;

  virtual const data::environment::Addresses& addresses() const = 0;
  // The monotonic clock's instant.
  virtual ui::Instant now() = 0;
  // Opens a link in the browser without waiting.
  virtual void open_url(std::string_view url) = 0;
  // Gives the memory the program holds free back to the system (after a run of reconnections).
  virtual void return_free_memory() = 0;
};

struct DashboardScreen {
  explicit DashboardScreen(std::shared_ptr<DashboardEffects> outside)
      : effects(std::move(outside)) {}

  std::shared_ptr<DashboardEffects> effects;

  bool loading = true;
  double scale = 1.0;
  bool saving = false;
  ui::Instant changed_at{};
  ui::Instant saved_at{};
  // After saves the service refused as malformed (a 4xx other than 401 and 403) or failed (a
  // 5xx): the wait before the next attempt, doubling from a second up to a minute, and the instant
  // it ends. Another outcome clears the wait; other failures are tried again at the next tick.
  std::chrono::seconds save_backoff{0};
  ui::Instant next_save_at{};
  // The status the service refused or failed the last save with (a 4xx other than 401 and 403, or
  // a 5xx); the menu says the changes are not saved until a save goes through.
  std::optional<std::uint16_t> save_refused;
  std::optional<session::semver::Version> newest_release;
  std::optional<LoadedState> loaded;
  // Whether the service has accepted the stream's authentication. Kept outside the loaded state:
  // the stream can be accepted before the board has loaded, which then starts from it.
  bool stream_accepted = false;
  StreamFailureLog stream_failures;

  // Set by a close request: unsaved edits are saved at once, not at the next tick.
  bool closing = false;

  // Every pane's visualization cache is dropped (after a theme change).
  void clear_pane_caches();
  // An edit made now: the autosave counts from it.
  void stamp();

  // What the application does after an update: stays on the board and starts the command, or
  // leaves for the sign-in form.
  struct Update {
    bool log_out = false;
    // Set with log_out when the load failed for want of a network: the credential is kept.
    bool keep_credential = false;
    // Set with log_out when the service no longer knows the session: the sign-in page says so.
    bool session_ended = false;
    ui::Command<DashboardMessage> command{};

    static Update stay(ui::Command<DashboardMessage> command) {
      return {.command = std::move(command)};
    }
    // To the sign-in form, the stored credential deleted.
    static Update logged_out() { return {.log_out = true}; }
  };
  Update update(const data::ClientIdentity& session, DashboardMessage message);
  ui::Element<DashboardMessage> view(const visualization::ThemeHandle& theme);

  // Sends the whole set of (topic, market) pairs the active board needs to the stream client.
  ui::Command<DashboardMessage> subscribe();
  // The sending part of subscribe; a refused set is marked to be offered again.
  void offer_subscriptions();
  // Starts saving the current state; the result comes back as Saved.
  ui::Command<DashboardMessage> start_save(const data::ClientIdentity& identity);
  // On a close request: saves unsaved edits now unless a save runs (its Saved continues it).
  ui::Command<DashboardMessage> flush(const data::ClientIdentity& identity);
  // Nothing unsaved and no save in flight: the window may close.
  bool settled() const;
  // The saved form of the current state.
  Dashboard to_dashboard() const;
};

// Reads the saved dashboard and the market list for the signed-in identity.
ui::Command<DashboardMessage> load_dashboard(const data::environment::Addresses& addresses,
                                             const data::ClientIdentity& identity,
                                             std::shared_ptr<stream::CommandSender> sender);

// The board bar's and the configuration panel's arms of the update.
DashboardScreen::Update update_board(DashboardScreen& screen, BoardMessage message);
DashboardScreen::Update update_configuration(DashboardScreen& screen, ui::pane_grid::Pane pane,
                                             ConfigureMessage message);

// The pane grid's Ctrl shortcuts; the grid asks only while a pane is focused and idle, and the
// message names that pane.
std::optional<DashboardMessage> pane_key_binding(ui::pane_grid::Pane pane, ui::KeyCode key,
                                                 ui::Modifiers modifiers);
std::optional<DashboardMessage> dashboard_key_binding(const ui::keyboard::Event& event);
std::optional<DashboardMessage> scale_wheel_binding(const ui::mouse::Event& event,
                                                    ui::Modifiers modifiers);

}  // namespace dashboard
