#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/screen/dashboard/screen.hpp"
#include "src/visualization/tick_chart/tick_series.hpp"
#include "tests/dashboard/quote_stream.hpp"
#include "tests/dashboard/screen_fixture.hpp"

namespace dashboard {
namespace {

using namespace std::chrono_literals;
using namespace dashboard::testing;
using M = DashboardMessage;

TEST(DashboardUpdate, LoadsTheSelectedBoardWithNothingToSave) {
  Fixture f;
  f.send(M{M::Stream{stream::StreamEvent{stream::StreamEvent::Connected{}}}});
  f.send(M{M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}});
  EXPECT_TRUE(f.screen.loading);
  f.load(f.saved(2.5, 0));
  EXPECT_FALSE(f.screen.loading);
  EXPECT_FALSE(f.screen.loaded->online);  // the connection was lost before the board loaded
  EXPECT_EQ(f.screen.changed_at, f.screen.saved_at);
  EXPECT_EQ(f.screen.scale, 2.5);
  EXPECT_EQ(f.screen.loaded->update_rate, 1);  // a stored 0 would stop the stream's batches
  EXPECT_EQ(f.screen.loaded->time_offset, 0);
  EXPECT_EQ(f.screen.loaded->board.name, "Main");
  Dashboard expected = f.saved(2.5, 1);
  EXPECT_EQ(f.screen.to_dashboard(), expected);

  // A second load result changes nothing.
  Dashboard other = f.saved();
  other.boards.selected.name = "Other";
  f.load(other);
  EXPECT_EQ(f.screen.loaded->board.name, "Main");
}

TEST(DashboardUpdate, AFailedLoadSignsOutKeepingTheCredentialOnlyWhenOffline) {
  using E = data::RequestError;
  struct Row {
    const char* name;
    E error;
    bool network;
  };
  const Row rows[] = {
      {"timeout", E{E::Timeout{}}, true},
      {"unreachable", E{E::NetworkUnreachable{}}, true},
      {"cut off mid-body", E{E::DecodingFailed{"connection reset", true}}, true},
      {"not a dashboard", E{E::DecodingFailed{"expected an object"}}, false},
      {"bad address", E{E::InvalidUrl{}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    auto out = f.send(M{M::Loaded{std::unexpected(
        LoadError{LoadError::Side::Dashboard, data::FetchError::request_failed(row.error)})}});
    EXPECT_TRUE(out.log_out);
    EXPECT_EQ(out.keep_credential, row.network);
    EXPECT_FALSE(out.session_ended);
  }
  Fixture f;
  const auto out = f.send(M{M::LogOut{}});
  EXPECT_TRUE(out.log_out);
  EXPECT_FALSE(out.session_ended);
}

// The first value of `document`, at any depth, that is an object holding `key`.
const nlohmann::json* find_holding(const nlohmann::json& document, std::string_view key) {
  if (document.is_object() && document.contains(key)) return &document;
  if (document.is_structured())
    for (const auto& child : document)
      if (const auto* found = find_holding(child, key)) return found;
  return nullptr;
}

// A saved dashboard written by a newer version: its module this version cannot read survives the
// load, edits of the other panes and the save, as it was read.
TEST(DashboardUpdate, AModuleOfANewerVersionIsSavedBackAsItCame) {
  constexpr std::string_view kNewer =
      R"({"Heatmap":{"market":7,"z":1.50,"a":100.0,"m":-3,"n":18446744073709551615,)"
      R"("k":[true,null,"x",{"b":1,"a":2}]}})";
  Fixture f;
  Dashboard written = f.saved();
  written.boards.selected.content =
      split(Axis::Vertical, 0.5f, leaf(Module{Module::Unknown{nlohmann::json("newer")}}),
            split(Axis::Horizontal, 0.5f, leaf(chart_on(7)), leaf(summary_on(7))));
  std::string text = written.serialize().dump();
  text.replace(text.find(R"("newer")"), 7, kNewer);
  auto read = Dashboard::deserialize(text);
  ASSERT_TRUE(read && *read) << text;
  f.load(std::move(**read));

  f.now += 1s;
  f.send(M{M::Split{f.panes()[1], ui::pane_grid::Axis::Vertical}});  // the chart
  f.send(M{M::Close{f.panes()[3]}});                                 // the summary
  f.send(M{M::Copy{f.panes()[1]}});
  f.send(M{M::Paste{f.panes()[2]}});  // the new pane
  ASSERT_TRUE(f.tick_saves(f.now + 1s));

  const nlohmann::json saved = f.screen.to_dashboard().serialize();
  const auto* newer = find_holding(saved, "Heatmap");
  ASSERT_NE(newer, nullptr) << saved.dump();
  EXPECT_EQ(newer->dump(), nlohmann::json::parse(kNewer).dump());
  const Module unknown{Module::Unknown{nlohmann::json::parse(kNewer)}};
  EXPECT_EQ(f.modules(), (std::vector<Module>{unknown, chart_on(7), chart_on(7)}));
}

TEST(DashboardUpdate, SavesAtTheFirstTickASecondAfterTheLastEdit) {
  struct Row {
    const char* name;
    std::chrono::milliseconds tick_after_edit;
    bool saves;
  };
  const Row rows[] = {{"0.9 s", 900ms, false},
                      {"exactly 1 s", 1000ms, true},
                      {"later", 4500ms, true},
                      {"before the edit", -10ms, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load(f.saved());
    f.now += 5s;
    f.edit();
    EXPECT_EQ(f.tick_saves(f.now + row.tick_after_edit), row.saves);
  }
}

TEST(DashboardUpdate, NothingIsSavedWithoutAnEdit) {
  Fixture f;
  f.load(f.saved());
  EXPECT_FALSE(f.tick_saves(f.now + 10s));
}

TEST(DashboardUpdate, AnEditDuringASaveOrAFailedSaveLeadsToAnotherSave) {
  Fixture f;
  f.load(f.saved());
  f.now += 1s;
  f.edit();
  const ui::Instant first = f.now;
  ASSERT_TRUE(f.tick_saves(f.now + 1s));
  EXPECT_FALSE(f.tick_saves(f.now + 2s));  // one save at a time

  f.now += 1500ms;
  f.edit();  // while the first save runs
  f.send(M{M::Saved{first}});
  EXPECT_FALSE(f.screen.saving);
  EXPECT_EQ(f.screen.saved_at, first);
  ASSERT_TRUE(f.tick_saves(f.now + 1s));

  f.send(M{M::Saved{std::unexpected(data::RequestError{data::RequestError::Timeout{}})}});
  EXPECT_EQ(f.screen.saved_at, first);
  EXPECT_TRUE(f.tick_saves(f.now + 2s));
  f.send(M{M::Saved{f.now + 2s}});
  EXPECT_FALSE(f.tick_saves(f.now + 10s));
}

// A save the service refuses as malformed would be refused again, and a service that fails saves
// is not helped by every client trying each second: the attempts back off, each refusal or
// failure said in one line on stderr. Other failures are tried again at the next tick.
TEST(DashboardUpdate, ARefusedOrFailedSaveIsTriedAgainAfterGrowingWaits) {
  using E = data::RequestError;
  struct Row {
    const char* name;
    E error;
    std::vector<std::chrono::seconds> waits;  // before each next save
    std::optional<std::uint16_t> refused;     // the status the menu names meanwhile
  };
  const auto payload = std::make_shared<const std::string>("too large");
  const std::vector<std::chrono::seconds> doubling{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s};
  const std::vector<std::chrono::seconds> at_once(8, 0s);
  const Row rows[] = {
      {"413", E{E::Unknown{"unexpected status", 413}}, doubling, 413},
      {"400", E{E::BadStatus{data::ErrorStatus::BadRequest, payload}}, doubling, 400},
      {"500", E{E::Unknown{"unexpected status", 500}}, doubling, 500},
      {"503", E{E::Unknown{"unexpected status", 503}}, doubling, 503},
      {"time-out", E{E::Timeout{}}, at_once, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load(f.saved());
    f.now += 1s;
    f.edit();
    f.now += 1s;
    ASSERT_TRUE(f.tick_saves(f.now));
    ::testing::internal::CaptureStderr();
    for (const auto wait : row.waits) {
      f.now += 100ms;
      f.send(M{M::Saved{std::unexpected(row.error)}});
      EXPECT_EQ(f.screen.save_refused, row.refused);
      if (wait > 0s) {
        EXPECT_FALSE(f.tick_saves(f.now + wait - 1ms));
      }
      f.now += wait;
      ASSERT_TRUE(f.tick_saves(f.now));
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    const bool backs_off = row.waits.front() > 0s;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), backs_off ? 8 : 0) << said;
    if (backs_off) {
      const char* verb = *row.refused >= 500 ? "failed with status " : "refused with status ";
      EXPECT_NE(said.find(verb + std::to_string(*row.refused)), std::string::npos) << said;
    }

    // A save that goes through ends the back-off.
    f.send(M{M::Saved{f.now}});
    EXPECT_EQ(f.screen.save_refused, std::nullopt);
    f.now += 1s;
    f.edit();
    f.send(M{M::Saved{std::unexpected(row.error)}});
    EXPECT_TRUE(f.tick_saves(f.now + 1s));
  }
}

// A service that ends every connection brings the same stream failures back with every attempt:
// each kind is said on stderr the 1st, 2nd, 4th, 8th ... time in a row, however the kinds
// alternate; a connection accepted for 30 s ends the run, and the next failure is said at once.
TEST(DashboardUpdate, RepeatedStreamFailuresAreSaidLessAndLessOften) {
  using Event = stream::StreamEvent;
  using Error = stream::StreamError;
  Fixture f;
  f.load(f.saved());
  auto times = [](const std::string& said, std::string_view what) {
    std::size_t n = 0;
    for (auto at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
    return n;
  };
  auto fail = [&](Error error) { f.send(M{M::Stream{std::unexpected(std::move(error))}}); };

  ::testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 16; ++attempt) {
    f.now += 2s;
    f.send(M{M::Stream{Event{Event::Connected{}}}});
    f.send(M{M::Stream{Event{Event::Authenticated{}}}});
    fail(Error{Error::InvalidFormat{}});  // the service's close frame
    fail(Error{Error::Disconnected{}});
  }
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(times(said, "&error = Disconnected"), 5u) << said;  // the 1st, 2nd, 4th, 8th, 16th
  EXPECT_EQ(times(said, "&error = InvalidFormat"), 5u) << said;
  EXPECT_EQ(times(said, "(the same, 16 times in a row)"), 2u) << said;

  ::testing::internal::CaptureStderr();
  f.send(M{M::Stream{Event{Event::Authenticated{}}}});
  f.now += 30s;
  fail(Error{Error::Disconnected{}});
  fail(Error{Error::ConnectionFailed{}});
  fail(Error{Error::ConnectionFailed{}});
  fail(Error{Error::ConnectionFailed{}});
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(times(said, "&error = Disconnected\n"), 1u) << said;
  EXPECT_EQ(times(said, "&error = ConnectionFailed"), 2u) << said;
}

// What a run of reconnections allocated and freed is handed back to the system once, when a
// connection has stayed accepted for 30 s after it; a steady stream hands nothing back.
TEST(DashboardUpdate, TheEndOfARunOfReconnectionsReturnsFreeMemoryOnce) {
  using Event = stream::StreamEvent;
  Fixture f;
  f.load(f.saved());
  auto batch = [&] { f.send(M{M::Stream{Event{Event::Updates{{}, {}}}}}); };
  auto steady_for = [&](std::chrono::seconds time) {
    f.send(M{M::Stream{Event{Event::Connected{}}}});
    f.send(M{M::Stream{Event{Event::Authenticated{}}}});
    for (auto passed = 0s; passed < time; passed += 1s) {
      f.now += 1s;
      batch();
    }
  };
  steady_for(60s);
  EXPECT_EQ(f.effects->memory_returned, 0);
  ::testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 5; ++attempt) {
    steady_for(2s);
    f.send(M{M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}});
  }
  ::testing::internal::GetCapturedStderr();
  steady_for(29s);
  EXPECT_EQ(f.effects->memory_returned, 0);
  f.now += 1s;
  batch();
  EXPECT_EQ(f.effects->memory_returned, 1);
  f.now += 1min;
  batch();
  EXPECT_EQ(f.effects->memory_returned, 1);
}

// Any of the session's requests answered 401 or 403: the service no longer knows the session, and
// the screen signs out and lets the credential go. Other failures keep the screen.
TEST(DashboardUpdate, ARefusedSessionSignsOut) {
  using E = data::RequestError;
  const auto body = std::make_shared<const std::string>("{}");
  const E unauthorized{E::Unknown{"unexpected status", 401}};
  const E forbidden{E::BadStatus{data::ErrorStatus::Forbidden, body}};
  const E server_error{E::Unknown{"unexpected status", 500}};
  auto failed = [](const E& e) { return data::FetchError::request_failed(e); };
  auto snapshot = [](data::MarketUpdate::Kind kind) {
    std::vector<data::MarketUpdate> updates;
    updates.push_back({data::MarketId{7}, data::MarketUpdate::NewTrades{}});
    updates.push_back({data::MarketId{7}, std::move(kind)});
    return M{M::Stream{stream::StreamEvent{stream::StreamEvent::Updates{std::move(updates), {}}}}};
  };
  struct Row {
    const char* name;
    M message;
    bool signs_out;
  };
  Row rows[] = {
      {"save 401", M{M::Saved{std::unexpected(unauthorized)}}, true},
      {"save 403", M{M::Saved{std::unexpected(forbidden)}}, true},
      {"save 500", M{M::Saved{std::unexpected(server_error)}}, false},
      {"trades 401", snapshot(data::MarketUpdate::Trades{std::unexpected(failed(unauthorized))}),
       true},
      {"candles 403", snapshot(data::MarketUpdate::Candles{std::unexpected(failed(forbidden))}),
       true},
      {"top of book 403",
       snapshot(data::MarketUpdate::Spread{
           std::unexpected(data::OrderBookError{data::OrderBookError::RequestFailed{forbidden}})}),
       true},
      {"summary 500", snapshot(data::MarketUpdate::Summary{std::unexpected(failed(server_error))}),
       false},
      {"market list 401",
       M{M::Loaded{std::unexpected(LoadError{LoadError::Side::Market, failed(unauthorized)})}},
       true},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load(f.saved());
    f.now += 1s;
    f.edit();
    ASSERT_TRUE(f.tick_saves(f.now + 1s));
    const auto out = f.send(std::move(row.message));
    EXPECT_EQ(out.log_out, row.signs_out);
    EXPECT_FALSE(out.keep_credential);
    // The sign-in page then says why.
    EXPECT_EQ(out.session_ended, row.signs_out);
  }
}

TEST(DashboardUpdate, ScaleMovesInWholeHundredthsWithinItsLimitsAndAlwaysStamps) {
  struct Row {
    double from;
    M message;
    double to;
  };
  const Row rows[] = {{3.95, M{M::ScaleUp{}}, 4.0},   {4.0, M{M::ScaleUp{}}, 4.0},
                      {1.05, M{M::ScaleDown{}}, 1.0}, {1.0, M{M::ScaleDown{}}, 1.0},
                      {1.1, M{M::ScaleUp{}}, 1.2},    {2.3, M{M::ResetScale{}}, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.from);
    Fixture f;
    f.load(f.saved(row.from));
    f.now += 1s;
    f.send(row.message);
    EXPECT_EQ(f.screen.scale, row.to);  // exact: 1.2, never 1.2000000000000002
    EXPECT_EQ(f.screen.changed_at, f.now);
  }
}

TEST(DashboardUpdate, AnUnchangedUpdateRateIsNoEdit) {
  Fixture f;
  f.load(f.saved(1.0, 5));
  f.now += 1s;
  f.send(M{M::UpdateRateChanged{5}});
  EXPECT_EQ(f.screen.changed_at, f.screen.saved_at);
  f.send(M{M::UpdateRateChanged{12}});
  EXPECT_EQ(f.screen.changed_at, f.now);
  EXPECT_EQ(f.screen.to_dashboard().update_rate, 12);
  f.send(M{M::UpdateRateChanged{0}});
  EXPECT_EQ(f.screen.to_dashboard().update_rate, 1);  // never a rate the stream divides by 0
}

TEST(DashboardUpdate, OverlayModesFollowTheirMessages) {
  Fixture f;
  f.load(f.saved());
  struct Step {
    M message;
    std::size_t mode;  // index of the ScreenMode alternative
  };
  constexpr std::size_t menu = 0, normal = 1, configure = 2;
  const Step steps[] = {{M{M::Configure{f.panes()[0]}}, configure},
                        {M{M::ToggleMenu{}}, menu},
                        {M{M::ToggleMenu{}}, normal},
                        {M{M::ToggleMenu{}}, menu},
                        {M{M::CloseOverlay{}}, normal}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    f.send(steps[i].message);
    EXPECT_EQ(f.screen.loaded->mode.value.index(), steps[i].mode);
  }
  EXPECT_EQ(f.screen.changed_at, f.screen.saved_at);
}

// Escape while a board is being named (its field has let the focus go) ends the naming as
// "Cancel" does, and leaves the menu open; the next Escape closes the menu.
TEST(DashboardUpdate, EscapeEndsNamingABoardBeforeItClosesTheMenu) {
  Fixture f;
  f.load(f.saved());
  f.send(M{M::ToggleMenu{}});
  for (auto start : {BoardMessage{BoardMessage::New{}}, BoardMessage{BoardMessage::SaveAs{}}}) {
    f.send(M{M::Board{start}});
    ASSERT_TRUE(std::holds_alternative<BoardEditor::Naming>(f.screen.loaded->board_editor.state));
    f.send(M{M::CloseOverlay{}});
    EXPECT_TRUE(std::holds_alternative<BoardEditor::Idle>(f.screen.loaded->board_editor.state));
    EXPECT_TRUE(f.screen.loaded->mode.is<ScreenMode::Menu>());
  }
  EXPECT_TRUE(f.screen.loaded->next.empty());  // no board made
  EXPECT_EQ(f.screen.changed_at, f.screen.saved_at);
  f.send(M{M::CloseOverlay{}});
  EXPECT_TRUE(f.screen.loaded->mode.is<ScreenMode::Normal>());
}

TEST(DashboardUpdate, TheStreamIsOnlineOnlyWhileTheServiceHasAcceptedIt) {
  using Event = stream::StreamEvent;
  using Error = stream::StreamError;
  auto event = [](auto value) { return M{M::Stream{Event{value}}}; };
  auto error = [](auto value) { return M{M::Stream{std::unexpected(Error{value})}}; };
  struct Step {
    const char* name;
    M message;
    bool online;
  };
  const Step steps[] = {
      {"an attempt failed", error(Error::ConnectionFailed{}), false},
      {"open, not yet accepted", event(Event::Connected{}), false},
      {"accepted", event(Event::Authenticated{}), true},
      {"a decoding error", error(Error::TokenExpired{}), true},
      {"the connection lost", error(Error::Disconnected{}), false},
      {"open again, never accepted", event(Event::Connected{}), false},
      {"given up unaccepted", error(Error::ConnectionFailed{}), false},
      {"open and accepted", event(Event::Connected{}), false},
      {"accepted again", event(Event::Authenticated{}), true},
  };
  Fixture f;
  f.load(f.saved());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    f.send(step.message);
    EXPECT_EQ(f.screen.loaded->online, step.online);
  }
}

// The stream can be accepted before or after the board has loaded: the board says "Online" only
// once it is, whichever comes first.
TEST(DashboardUpdate, ABoardLoadedBeforeOrAfterTheStreamIsAcceptedSaysSoTruly) {
  using Event = stream::StreamEvent;
  for (const bool accepted_first : {true, false}) {
    SCOPED_TRACE(accepted_first ? "accepted, then loaded" : "loaded, then accepted");
    Fixture f;
    f.send(M{M::Stream{Event{Event::Connected{}}}});
    if (accepted_first) f.send(M{M::Stream{Event{Event::Authenticated{}}}});
    f.load(f.saved());
    EXPECT_EQ(f.screen.loaded->online, accepted_first);
    f.send(M{M::Stream{Event{Event::Authenticated{}}}});
    EXPECT_TRUE(f.screen.loaded->online);
  }
}

// The tick chart's market watched for 30 s, its top of book not streamed for 60 s while the price
// climbs 6 units, then watched again: the refilled trades of the time away are not drawn against
// the quote from before it. A spread that stayed at 0.1 throughout stays 0.1 on every tick, and
// no trade from the time away takes a tick.
TEST(DashboardUpdate, ATopOfBookStreamThatStopsLeavesNoInventedHistory) {
  const M lost{
      M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}};
  const M back{M::Stream{stream::StreamEvent{stream::StreamEvent::Connected{}}}};
  struct Row {
    const char* name;
    std::function<void(Fixture&)> away;
  };
  const Row rows[] = {
      {"another board shown for a minute", away_for_a_minute},
      {"the connection lost for a minute",
       [&](Fixture& f) {
         watch(f, 0, 30);
         f.send(lost);
         f.send(back);
         snapshots_at(f, 90);
         watch(f, 91, 96);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load(f.saved());
    row.away(f);

    const data::MarketData& store = f.screen.loaded->market_data;
    const auto* spreads = store.spread(kWatched);
    const auto* trades = store.trades(kWatched).loaded();
    ASSERT_TRUE(spreads && trades);
    visualization::TickSeries series;
    const std::uint64_t ticks = visualization::build_tick_series(*trades, *spreads, true, series);
    EXPECT_EQ(ticks, 1u + 2 * 5);  // the snapshot's quote, then five quotes each with its trade
    for (const auto& point : series.spread_amount) EXPECT_EQ(point.value, 0.1);
    for (const auto& trade : series.trades) {
      EXPECT_FALSE(trade.time > fixture::at_seconds(30) && trade.time < fixture::at_seconds(90))
          << "a trade of the time away at " << trade.value;
    }
  }
}

TEST(DashboardUpdate, WhileLoadingOnlyTheStreamTheLoadLogOutAndLinksAct) {
  struct Row {
    const char* name;
    M message;
    bool log_out;
    std::vector<std::string> opened;
  };
  const std::string web = "https://web.test";
  const Row rows[] = {
      {"log out", M{M::LogOut{}}, true, {}},
      {"website", M{M::OpenWebsite{}}, false, {web}},
      {"support", M{M::OpenSupport{}}, false, {web + "/support"}},
      {"guide", M{M::OpenGuide{}}, false, {web + "/apps/desktop/guide"}},
      {"feedback", M{M::OpenFeedback{}}, false, {web + "/apps/desktop"}},
      {"download without a release", M{M::DownloadUpdate{}}, false, {}},
      {"split", M{M::Split{{}, ui::pane_grid::Axis::Vertical}}, false, {}},
      {"scale", M{M::ScaleUp{}}, false, {}},
      {"menu", M{M::ToggleMenu{}}, false, {}},
      {"release", M{M::ReleaseFound{session::semver::Version{9, 0, 0, {}}}}, false, {}},
      {"tick", M{M::Tick{ui::Instant{} + 5000s}}, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.effects->where.web_base = web;
    const auto out = f.send(row.message);
    EXPECT_EQ(out.log_out, row.log_out);
    EXPECT_TRUE(out.command.empty());
    EXPECT_EQ(f.opened, row.opened);
    EXPECT_TRUE(f.screen.loading);
    EXPECT_FALSE(f.screen.newest_release);
    EXPECT_EQ(f.screen.scale, 1.0);
    EXPECT_TRUE(f.screen.subscribe().empty());
  }
}

TEST(DashboardUpdate, TheDownloadPageOpensOnceANewerReleaseIsKnown) {
  Fixture f;
  f.effects->where.web_base = "https://web.test";
  f.load(f.saved());
  f.send(M{M::DownloadUpdate{}});
  EXPECT_TRUE(f.opened.empty());
  f.send(M{M::ReleaseFound{session::semver::Version{9, 0, 0, {}}}});
  f.send(M{M::DownloadUpdate{}});
  EXPECT_EQ(f.opened, std::vector<std::string>{"https://web.test/apps/desktop/download"});
}

}  // namespace
}  // namespace dashboard
