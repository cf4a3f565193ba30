// The update of the signed-in screen.
#include <cmath>
#include <cstdio>

#include "data/dashboard/remote.hpp"
#include "data/debug.hpp"
#include "data/request.hpp"
#include "data/snapshot.hpp"
#include "data/stop.hpp"
#include "src/screen/dashboard/pane_ops.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/visualization/view_module.hpp"
#include "ui/perform.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using Update = DashboardScreen::Update;
using std::chrono::seconds;

std::int32_t local_offset_seconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

double stepped_scale(double scale, double step) {
  return limit_scale_factor(std::round((scale + step) * 100.0) / 100.0);
}

// A spread list holds one unbroken run of its market's top-of-book stream. A stream given up
// ends its list; one taken up again starts afresh, which also drops the quotes the stopped stream
// still delivered after it was given up (batched before the server heard of it).
void end_changed_spreads(const stream::TopicSet& before, const stream::TopicSet& after,
                         data::MarketData& data) {
  for (const stream::TopicPair& pair : before)
    if (pair.topic == stream::Topic::Spread && !after.contains(pair)) data.end_spread(pair.market);
  for (const stream::TopicPair& pair : after)
    if (pair.topic == stream::Topic::Spread && !before.contains(pair)) data.end_spread(pair.market);
}

std::uint16_t held_rate(std::uint16_t rate) {
  return std::clamp(rate, Dashboard::kMinUpdateRate, Dashboard::kMaxUpdateRate);
}

struct Step {
  DashboardScreen& screen;
  const data::ClientIdentity& identity;

  Update none() { return {}; }
  Update stamped() {
    screen.stamp();
    return {};
  }
  Update stamped_and_subscribed() {
    screen.stamp();
    return Update::stay(screen.subscribe());
  }
  Update edited(Edit edit) {
    switch (edit) {
      case Edit::None:
        return none();
      case Edit::Stamp:
        return stamped();
      case Edit::StampAndSubscribe:
        return stamped_and_subscribed();
    }
    return none();
  }
  // Runs a pane-grid edit on the loaded screen; nothing while loading.
  template <class Op, class... Args>
  Update on_grid(Op op, Args&&... args) {
    if (!screen.loaded) return none();
    return edited(op(*screen.loaded, std::forward<Args>(args)...));
  }

  // The service no longer knows the session: signed out, the credential deleted, and the sign-in
  // page says why.
  Update session_refused() { return {.log_out = true, .session_ended = true}; }

  Update operator()(M::Stream& m) {
    if (!m.item) {
      screen.stream_failures.failed(m.item.error(), screen.effects->now());
      // Online means the service has accepted this client's stream; a lost connection and an
      // attempt that failed (an authentication never accepted among them) both leave it.
      const auto& error = m.item.error().value;
      const bool left = std::holds_alternative<stream::StreamError::Disconnected>(error) ||
                        std::holds_alternative<stream::StreamError::ConnectionFailed>(error);
      if (left) screen.stream_accepted = false;
      if (screen.loaded && left) {
        screen.loaded->online = false;
        // Nothing arrives until the stream is back; what was missed is never sent.
        screen.loaded->market_data.end_spreads();
      }
      return none();
    }
    auto& event = m.item->value;
    // An open connection is not yet online: the service may never accept its authentication.
    if (std::holds_alternative<stream::StreamEvent::Authenticated>(event)) {
      screen.stream_accepted = true;
      screen.stream_failures.accepted(screen.effects->now());
    }
    // What a run of reconnections allocated and let go of stays with the allocator unless
    // handed back; once the stream is steady again, that is done, once.
    if (screen.stream_failures.run_ended(screen.effects->now()))
      screen.effects->return_free_memory();
    if (!screen.loaded) {
      if (auto* ready = std::get_if<stream::StreamEvent::Ready>(&event))
        return Update::stay(load_dashboard(screen.effects->addresses(), identity, ready->sender));
      return none();
    }
    auto& loaded = *screen.loaded;
    // A set the full channel refused goes out again; no answer is awaited for it.
    if (loaded.subscriptions_pending) screen.offer_subscriptions();
    loaded.online = screen.stream_accepted;
    bool refused = false;
    auto apply = [&](data::MarketUpdate& update) {
      refused |= data::snapshot_outcome(update) == data::SnapshotOutcome::SessionRefused;
      loaded.market_data.update(std::move(update));
    };
    if (auto* one = std::get_if<stream::StreamEvent::Update>(&event)) apply(one->update);
    if (auto* many = std::get_if<stream::StreamEvent::Updates>(&event))
      for (auto& update : many->updates) apply(update);
    return refused ? session_refused() : none();
  }

  Update operator()(M::Loaded& m) {
    if (!m.result) {
      data::debug_report("error", m.result.error());
      const LoadError& error = m.result.error();
      return {.log_out = true,
              .keep_credential = error.network(),
              .session_ended = data::refuses_session(error.error.request_error())};
    }
    if (screen.loaded) return none();
    Dashboard& saved = m.result->dashboard;
    auto market_index = index_markets(m.result->catalogue);
    LoadedState state{.sender = std::move(m.result->sender),
                      .previous = std::move(saved.boards.previous),
                      .board = ActiveBoard::from_board(saved.boards.selected),
                      .next = std::move(saved.boards.next),
                      .board_editor = {},
                      .catalogue = std::move(m.result->catalogue),
                      .market_index = std::move(market_index),
                      .market_data = data::MarketData{},
                      .update_rate = held_rate(saved.update_rate),
                      .use_utc = saved.time_zone == TimeZone::Utc,
                      .time_offset = 0};
    if (!state.use_utc) state.time_offset = local_offset_seconds();
    state.online = screen.stream_accepted;
    if (state.sender)
      state.sender->try_send(stream::StreamCommand::SetUpdateRate{state.update_rate});
    screen.changed_at = screen.saved_at = m.result->loaded_at;
    screen.scale = limit_scale_factor(saved.scale_factor);
    screen.loaded = std::move(state);
    screen.loading = false;
    return Update::stay(screen.subscribe());
  }

  Update operator()(M::Tick& m) {
    if (!screen.loaded || screen.saving || screen.changed_at <= screen.saved_at) return none();
    if (m.at < screen.changed_at + seconds(1) || m.at < screen.next_save_at) return none();
    return Update::stay(screen.start_save(identity));
  }

  // A refused save is not sent again every second: the same state would be refused again, and a
  // failing service would be kept busy by every client for as long as it fails.
  void back_off(std::uint16_t status) {
    screen.save_refused = status;
    screen.save_backoff = std::min(std::max(2 * screen.save_backoff, seconds(1)), seconds(60));
    screen.next_save_at = screen.effects->now() + screen.save_backoff;
    std::fprintf(stderr, "dashboard save %s with status %u; next attempt in %lld s\n",
                 status >= 500 ? "failed" : "refused", static_cast<unsigned>(status),
                 static_cast<long long>(screen.save_backoff.count()));
  }

  Update operator()(M::Saved& m) {
    if (!screen.loaded) return none();
    screen.saving = false;
    const std::uint16_t status = m.result ? 0 : data::reply_status(m.result.error());
    if (m.result) {
      screen.saved_at = *m.result;
      screen.save_refused.reset();
    }
    if (!m.result && data::refuses_session(m.result.error())) return session_refused();
    if (status >= 400 && status < 600)
      back_off(status);
    else
      screen.save_backoff = seconds(0);
    // Closing: edits made during the save go out at once; a failed save waits for the tick.
    if (screen.closing && m.result) return Update::stay(screen.flush(identity));
    return none();
  }

  Update operator()(M::ReleaseFound& m) {
    if (screen.loaded) screen.newest_release = std::move(m.version);
    return none();
  }

  Update open(std::string_view path) {
    screen.effects->open_url(screen.effects->addresses().web_base + std::string(path));
    return none();
  }
  Update operator()(M::OpenWebsite&) { return open(""); }
  Update operator()(M::OpenSupport&) { return open("/support"); }
  Update operator()(M::OpenGuide&) { return open("/apps/desktop/guide"); }
  Update operator()(M::OpenFeedback&) { return open("/apps/desktop"); }
  Update operator()(M::DownloadUpdate&) {
    if (!screen.loaded || !screen.newest_release) return none();
    auto url =
        data::request::join_url(screen.effects->addresses().web_base, "/apps/desktop/download");
    if (!url) data::stop_program("Generate download URL");
    screen.effects->open_url(url->text);
    return none();
  }
  Update operator()(M::LogOut&) { return Update::logged_out(); }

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
    // Held within 1 to 30: the stream client divides a second by it.
    const std::uint16_t rate = held_rate(m.rate);
    if (!screen.loaded || screen.loaded->update_rate == rate) return none();
    screen.loaded->update_rate = rate;
    if (screen.loaded->sender)
      screen.loaded->sender->try_send(stream::StreamCommand::SetUpdateRate{rate});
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
    if (mode.is<ScreenMode::Menu>())
      mode.value = ScreenMode::Normal{};
    else
      mode.value = ScreenMode::Menu{};
    return none();
  }
  Update operator()(M::CloseOverlay&) {
    if (!screen.loaded) return none();
    // The name field has let the focus go (its own Escape): this one ends the naming, as
    // "Cancel" does, before it closes anything else.
    if (std::holds_alternative<BoardEditor::Naming>(screen.loaded->board_editor.state))
      return update_board(screen, BoardMessage{BoardMessage::CancelName{}});
    screen.loaded->mode.value = ScreenMode::Normal{};
    return none();
  }
  Update operator()(M::Configure& m) {
    if (screen.loaded) configure_pane(*screen.loaded, m.pane);
    return none();
  }
  Update operator()(M::FocusAdjacent& m) {
    if (screen.loaded) focus_adjacent(*screen.loaded, m.direction);
    return none();
  }
  Update operator()(M::Split& m) { return on_grid(split_pane, m.pane, m.axis); }
  Update operator()(M::Close& m) { return on_grid(close_pane, m.pane); }
  Update operator()(M::ResetLayout& m) { return on_grid(reset_layout, m.pane); }
  Update operator()(M::Resized& m) {
    if (!screen.loaded) return none();
    screen.loaded->board.grid.resize(m.event.split, m.event.ratio);
    return stamped();
  }
  Update operator()(M::Dragged& m) { return on_grid(drop_pane, m.event); }
  Update operator()(M::Copy& m) {
    if (screen.loaded) copy_pane(*screen.loaded, m.pane);
    return none();
  }
  Update operator()(M::Paste& m) { return on_grid(paste, m.pane); }
  Update operator()(M::PasteSettings& m) { return on_grid(paste_settings, m.pane); }
  Update operator()(M::PasteMarkets& m) { return on_grid(paste_markets, m.pane); }
  Update operator()(M::Module& m) { return on_grid(apply_module_message, m.pane, m.message); }

  Update operator()(M::Board& m) {
    if (!screen.loaded) return none();
    return update_board(screen, std::move(m.message));
  }
  Update operator()(M::Configuration& m) {
    if (!screen.loaded) return none();
    return update_configuration(screen, m.pane, std::move(m.message));
  }
};

}  // namespace

DashboardScreen::Update DashboardScreen::update(const data::ClientIdentity& identity,
                                                DashboardMessage message) {
  return std::visit(Step{*this, identity}, message.value);
}

void DashboardScreen::stamp() { changed_at = effects->now(); }

void DashboardScreen::clear_pane_caches() {
  if (!loaded) return;
  for (auto& [id, pane] : loaded->board.grid.panes())
    visualization::clear_visualization_cache(pane.state);
}

ui::Command<DashboardMessage> DashboardScreen::start_save(const data::ClientIdentity& identity) {
  saving = true;
  auto save = SaveDashboard::create(to_dashboard(), effects->addresses(), identity);
  return ui::Command<DashboardMessage>::perform(save_dashboard(std::move(save)), [](auto result) {
    return DashboardMessage{DashboardMessage::Saved{std::move(result)}};
  });
}

ui::Command<DashboardMessage> DashboardScreen::flush(const data::ClientIdentity& identity) {
  closing = true;
  if (!loaded || saving || changed_at <= saved_at) return {};
  return start_save(identity);
}

bool DashboardScreen::settled() const { return !loaded || (!saving && changed_at <= saved_at); }

void DashboardScreen::offer_subscriptions() {
  if (!loaded) return;
  auto& state = *loaded;
  stream::TopicSet wanted = wanted_topics(state.board.grid);
  end_changed_spreads(state.topics, wanted, state.market_data);
  state.topics = wanted;
  const bool sent = state.sender && state.sender->try_send(
                                        stream::StreamCommand::SetSubscriptions{std::move(wanted)});
  state.subscriptions_pending = !sent;
}

ui::Command<DashboardMessage> DashboardScreen::subscribe() {
  if (!loaded) return {};
  offer_subscriptions();
  // The stream answers with a subscription result the screen never reads.
  return ui::Command<DashboardMessage>::done(DashboardMessage{
      DashboardMessage::Stream{stream::StreamEvent{stream::StreamEvent::SubscriptionResult{}}}});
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
