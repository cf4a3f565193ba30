// A batch of input on the heaviest board, as a program a frame behind receives it, delivered the
// way the runner delivers it (ui/live_view.hpp): each event routed in turn, the messages it yields
// applied and the view rebuilt before the next event (a run of typing into the focused field
// routed as a whole), one display list after the batch. Timed per batch with warm caches, and
// printed as a ratio to the same work for a batch of one key or one click, measured in the same
// run:
//   50 keys (press, character, release) typed into the panel's "Content" field   <= 2 ms
//   20 clicks, each focusing another pane of the grid                              <= 2 ms
// "rebuilds_per_batch" counts the views built for a batch, the one after it included.
#include <benchmark/benchmark.h>

#include "bench/dashboard/fed_screen.hpp"
#include "bench/dashboard/thirty_pane_board.hpp"
#include "bench/support/budget_report.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/live_view.hpp"
#include "ui/testing/harness.hpp"

namespace {

using dashboard::DashboardMessage;
using M = DashboardMessage;

constexpr ui::Size kWindow{1920, 1080};
constexpr std::size_t kTextPane = 8;  // the board's first text pane, in layout order
constexpr std::size_t kTypedKeys = 50;
constexpr std::size_t kClicks = 20;

// The 30-pane board loaded and fed by the recorded stream, its view live as the runner keeps it.
class Board {
 public:
  Board()
      : fed_(bench::thirty_pane_dashboard()), view_(fixture::text_engine(), [this] {
          ++builds_;
          return fed_.screen().view(fed_.theme());
        }) {
    fed_.warm([this] { frame(); });
    fed_.screen().loaded->board.grid.layout().panes(panes_);
  }

  void send(M message) { fed_.send(std::move(message)); }

  // Routes a batch event by event, as the runner does; then builds and draws the frame.
  void deliver(std::vector<ui::Event> events) {
    Hooks hooks{*this};
    view_.deliver(events, clipboard_, hooks);
    frame();
  }
  void frame() {
    view_.rebuild(kWindow);
    list_.clear();
    benchmark::DoNotOptimize(view_.draw(list_, ui::Defaults{}));
    fixture::text_engine().end_frame();
  }

  // The centre of the lower half of pane `i` (layout order), where a click meets its body.
  ui::Point pane_body(std::size_t i) const {
    const ui::Description tree = view_.built().describe();
    std::vector<ui::Rectangle> found;
    collect(tree, "pane", found);
    const ui::Rectangle r = found.at(i % found.size());
    return {r.x + r.width / 2, r.y + r.height * 0.75f};
  }
  ui::Rectangle first(std::string_view kind) const {
    std::vector<ui::Rectangle> found;
    collect(view_.built().describe(), kind, found);
    return found.at(0);
  }

  ui::pane_grid::Pane pane(std::size_t i) const { return panes_.at(i); }
  const dashboard::DashboardScreen& screen() const { return fed_.screen(); }
  int builds() const { return builds_; }

 private:
  struct Hooks {
    Board& board;
    bool admit(ui::Event&) { return true; }
    ui::Size size() const { return kWindow; }
    bool settle(const ui::Event&, ui::Routed, std::vector<M>& messages) {
      for (auto& m : messages) board.send(std::move(m));
      return !messages.empty();
    }
  };

  static void collect(const ui::Description& d, std::string_view kind,
                      std::vector<ui::Rectangle>& out) {
    if (d.kind == kind) out.push_back(d.bounds);
    for (const auto& child : d.children) collect(child, kind, out);
  }

  bench::FedScreen fed_;
  ui::LiveView<M> view_;
  ui::test::MemoryClipboard clipboard_;
  ui::DisplayList list_;
  std::vector<ui::pane_grid::Pane> panes_;
  int builds_ = 0;
};

std::vector<ui::Event> click(ui::Point at) {
  return {ui::mouse::Event{ui::mouse::CursorMoved{at}},
          ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}},
          ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}}};
}

// The board with the configuration panel open on its text pane, the "Content" field focused.
Board& typing_board() {
  static Board& board = []() -> Board& {
    static Board b;
    b.send(M{M::Configure{b.pane(kTextPane)}});
    b.frame();
    b.deliver(click(b.first("text_input").center()));
    return b;
  }();
  return board;
}

// Typing `count` keys per batch; the content goes back to its saved text between batches,
// untimed.
void typing(benchmark::State& state, std::size_t count) {
  Board& board = typing_board();
  // Each key as the window system sends it: pressed, the character it types, released.
  std::vector<ui::Event> events;
  for (std::size_t i = 0; i < count; ++i) {
    const auto code = static_cast<ui::KeyCode>(static_cast<int>(ui::KeyCode::A) + i % 26);
    events.push_back(ui::keyboard::Event{ui::keyboard::KeyPressed{code, {}}});
    events.push_back(
        ui::keyboard::Event{ui::keyboard::CharacterReceived{static_cast<char32_t>(U'a' + i % 26)}});
    events.push_back(ui::keyboard::Event{ui::keyboard::KeyReleased{code, {}}});
  }
  const int before = board.builds();
  for (auto _ : state) {
    board.deliver(events);
    state.PauseTiming();
    board.send(M{M::Configuration{
        board.pane(kTextPane),
        dashboard::ConfigureMessage{dashboard::ConfigureMessage::Text{
            dashboard::TextOption{dashboard::TextOption::Content{"Desk notes"}}}}}});
    board.frame();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  // One build per iteration is the untimed reset's.
  state.counters["rebuilds_per_batch"] = (board.builds() - before) / n - 1;
}

void OneKey(benchmark::State& state) { typing(state, 1); }
void FiftyKeys(benchmark::State& state) { typing(state, kTypedKeys); }

Board& clicking_board() {
  static Board board;
  return board;
}

// Clicking `count` panes in turn, each click moving the focus on.
void clicking(benchmark::State& state, std::size_t count) {
  Board& board = clicking_board();
  std::vector<ui::Event> events;
  std::size_t next = 0;
  auto batch = [&] {
    events.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const auto one = click(board.pane_body(next++));
      events.insert(events.end(), one.begin(), one.end());
    }
  };
  const int before = board.builds();
  for (auto _ : state) {
    state.PauseTiming();
    batch();
    state.ResumeTiming();
    board.deliver(events);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["rebuilds_per_batch"] = (board.builds() - before) / n;
}

void OneClick(benchmark::State& state) { clicking(state, 1); }
void TwentyClicks(benchmark::State& state) { clicking(state, kClicks); }

}  // namespace

int main(int argc, char** argv) {
  const bench::Budgeted typing_entries[] = {{"Typing/one_key_batch", OneKey, 0},
                                            {"Typing/50_keys_batch", FiftyKeys, 2000}};
  const bench::Budgeted clicking_entries[] = {{"Clicking/one_click_batch", OneClick, 0},
                                              {"Clicking/20_clicks_batch", TwentyClicks, 2000}};
  bench::register_budgeted(typing_entries);
  bench::register_budgeted(clicking_entries);

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  bench::print_against_budgets(reporter, typing_entries, "batch of one key");
  bench::print_against_budgets(reporter, clicking_entries, "batch of one click");
  return 0;
}
