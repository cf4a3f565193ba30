// The update of the signed-in screen.
#include <cmath>
#include <cstdio>

#include "data/dashboard/remote.hpp"
#include "data/debug.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/visualization/view_module.hpp"
#include "ui/perform.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using Update = DashboardScreen::Update;
using std::chrono::seconds;

void print_line(std::string_view what, const std::string& text) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), text.c_str());
}

std::int32_t local_offset_seconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

double stepped_scale(double scale, double step) {
  return limit_scale_factor(std::round((scale + step) * 100.0) / 100.0);
}

std::uint16_t held_rate(std::uint16_t rate) {
  return std::clamp(rate, Dashboard::kMinUpdateRate, Dashboard::kMaxUpdateRate);
}

ui::pane_grid::Direction direction_of(std::uint8_t code) {
  using D = ui::pane_grid::Direction;
  switch (code) {
    case 0:
      return D::Up;
    case 1:
      return D::Down;
    case 2:
      return D::Left;
    default:
      return D::Right;
  }
}

struct Step {
  DashboardScreen& screen;
  const data::ClientIdentity& identity;

  void stamp() { screen.changed_at = screen.clock(); }
  Update none() { return {}; }
  Update stamped() {
    stamp();
    return {};
  }
  Update stamped_and_subscribed() {
    stamp();
    return {false, false, screen.subscribe()};
  }

  Update operator()(M::Stream& m) {
    if (!m.item) {
      print_line("error", m.item.error().debug());
      if (screen.loaded &&
          std::holds_alternative<stream::StreamError::Disconnected>(m.item.error().value))
        screen.loaded->online = false;
      return none();
    }
    auto& event = m.item->value;
    if (!screen.loaded) {
      if (auto* ready = std::get_if<stream::StreamEvent::Ready>(&event))
        return {false, false, load_dashboard(screen.addresses, identity, ready->sender)};
      return none();
    }
    auto& loaded = *screen.loaded;
    Update out;
    if (loaded.subscriptions_pending) out.command = screen.subscribe();
    if (std::holds_alternative<stream::StreamEvent::Connected>(event)) loaded.online = true;
    auto apply = [&](data::MarketUpdate& update) {
      invalidate_panes(loaded.board.grid, update);
      loaded.market_data.update(std::move(update));
    };
    if (auto* one = std::get_if<stream::StreamEvent::Update>(&event)) apply(one->update);
    if (auto* many = std::get_if<stream::StreamEvent::Updates>(&event))
      for (auto& update : many->updates) apply(update);
    return out;
  }

  Update operator()(M::Loaded& m) {
    if (!m.result) {
      print_line("error", m.result.error().text);
      return {true, m.result.error().network, {}};
    }
    if (screen.loaded) return none();
    Dashboard& saved = m.result->dashboard;
    LoadedState state{.sender = std::move(m.sender),
                      .previous = std::move(saved.boards.previous),
                      .board = ActiveBoard::from_board(saved.boards.selected),
                      .next = std::move(saved.boards.next),
                      .board_editor = {},
                      .catalogue = std::move(m.result->catalogue),
                      .market_data = data::MarketData{},
                      .update_rate = held_rate(saved.update_rate),
                      .use_utc = saved.time_zone == TimeZone::Utc,
                      .time_offset = 0};
    if (!state.use_utc) state.time_offset = local_offset_seconds();
    if (state.sender)
      state.sender->try_send(stream::StreamCommand::SetUpdateRate{state.update_rate});
    screen.changed_at = screen.saved_at = m.result->loaded_at;
    screen.scale = limit_scale_factor(saved.scale_factor);
    screen.loaded = std::move(state);
    screen.loading = false;
    return {false, false, screen.subscribe()};
  }

  Update operator()(M::Tick& m) {
    if (!screen.loaded || screen.saving || screen.changed_at <= screen.saved_at) return none();
    if (m.at < screen.changed_at + seconds(1)) return none();
    screen.saving = true;
    auto save = SaveDashboard::create(screen.to_dashboard(), screen.addresses, identity);
    return {false, false, ui::Command<M>::perform(save_dashboard(std::move(save)), [](auto result) {
              return M{M::Saved{std::move(result)}};
            })};
  }

  Update operator()(M::Saved& m) {
    if (!screen.loaded) return none();
    if (m.result) screen.saved_at = *m.result;
    screen.saving = false;
    return none();
  }

  Update operator()(M::ReleaseFound& m) {
    screen.newest_release = std::move(m.version);
    return none();
  }
  Update operator()(M::LogOut&) { return {true, false, {}}; }

  Update operator()(M::ResetScale&) { return scaled(1.0); }
  Update operator()(M::ScaleUp&) {
    return scaled(screen.scale < Dashboard::kMaxScale ? stepped_scale(screen.scale, 0.1)
                                                      : screen.scale);
  }
  Update operator()(M::ScaleDown&) {
    return scaled(screen.scale > Dashboard::kMinScale ? stepped_scale(screen.scale, -0.1)
                                                      : screen.scale);
  }
  Update scaled(double scale) {
    if (!screen.loaded) return none();
    screen.scale = scale;
    return stamped();
  }

  Update operator()(M::UpdateRateChanged& m) {
    if (!screen.loaded || screen.loaded->update_rate == m.rate) return none();
    screen.loaded->update_rate = m.rate;
    if (screen.loaded->sender)
      screen.loaded->sender->try_send(stream::StreamCommand::SetUpdateRate{m.rate});
    return stamped();
  }

  Update operator()(M::UseUtcToggled& m) {
    if (!screen.loaded) return none();
    screen.loaded->use_utc = m.utc;
    screen.loaded->time_offset = m.utc ? 0 : local_offset_seconds();
    screen.clear_pane_caches();
    return stamped();
  }

  Update operator()(M::ToggleMenu&) {
    if (!screen.loaded) return none();
    auto& mode = screen.loaded->mode;
    mode = mode == ScreenMode::Menu ? ScreenMode::Normal : ScreenMode::Menu;
    return none();
  }
  Update operator()(M::CloseOverlay&) {
    if (screen.loaded) screen.loaded->mode = ScreenMode::Normal;
    return none();
  }
  Update operator()(M::Configure& m) {
    if (!screen.loaded) return none();
    screen.loaded->board.grid.focus(m.pane);
    screen.loaded->mode = ScreenMode::Configure;
    return none();
  }

  Update operator()(M::FocusAdjacent& m) {
    if (!screen.loaded) return none();
    auto& grid = screen.loaded->board.grid;
    const auto focus = grid.idle_focus();
    if (!focus) return none();
    if (auto next = grid.adjacent(*focus, direction_of(m.direction))) grid.focus(*next);
    return none();
  }

  Update operator()(M::Split& m) {
    if (!screen.loaded) return none();
    auto& grid = screen.loaded->board.grid;
    if (grid.len() >= kMaxPanes) return none();
    if (!grid.split(m.axis, m.pane, BoardPane{Module{}})) return none();
    return stamped();
  }

  Update operator()(M::Close& m) {
    if (!screen.loaded) return none();
    if (!screen.loaded->board.grid.close(m.pane)) return none();
    return stamped_and_subscribed();
  }

  Update operator()(M::Resized& m) {
    if (!screen.loaded) return none();
    screen.loaded->board.grid.resize(m.event.split, m.event.ratio);
    return stamped();
  }

  Update operator()(M::Dragged& m) {
    if (!screen.loaded) return none();
    if (const auto* drop = std::get_if<ui::pane_grid::DragEvent::Dropped>(&m.event.value)) {
      screen.loaded->board.grid.swap(drop->pane, drop->target);
      return stamped();
    }
    return none();
  }

  Update operator()(M::Board& m) { return update_board(screen, std::move(m.message)); }
  Update operator()(M::Configuration& m) {
    return update_configuration(screen, std::move(m.message));
  }
  // Messages whose handling is still to come.
  template <class Other>
  Update operator()(Other&) {
    return none();
  }

  Update operator()(M::Module& m) {
    if (!screen.loaded) return none();
    if (std::holds_alternative<visualization::ModuleMessage::Configure>(m.message.value)) {
      M::Configure configure{m.pane};
      return (*this)(configure);
    }
    return none();
  }
};

}  // namespace

DashboardScreen::Update DashboardScreen::update(const data::ClientIdentity& identity,
                                                DashboardMessage message) {
  return std::visit(Step{*this, identity}, message.value);
}

void DashboardScreen::clear_pane_caches() {
  if (!loaded) return;
  for (auto& [id, pane] : loaded->board.grid.panes())
    visualization::clear_visualization_cache(pane.state);
}

ui::Command<DashboardMessage> DashboardScreen::subscribe() {
  if (!loaded) return {};
  auto& state = *loaded;
  const bool sent = state.sender && state.sender->try_send(stream::StreamCommand::SetSubscriptions{
                                        wanted_topics(state.board.grid)});
  state.subscriptions_pending = !sent;
  return {};
}

Dashboard DashboardScreen::to_dashboard() const {
  Dashboard out;
  if (!loaded) return out;
  out.boards.previous = loaded->previous;
  out.boards.selected = loaded->board.into_board();
  out.boards.next = loaded->next;
  out.scale_factor = scale;
  out.update_rate = loaded->update_rate;
  out.time_zone = loaded->use_utc ? TimeZone::Utc : TimeZone::Local;
  return out;
}

}  // namespace dashboard
