// One frame of the dashboard as the program makes it at the top update rate: apply one batch of
// stream updates to the screen, build its view, lay it out and draw the display list, with warm
// caches. The batches are the local service's own markets read by the client's decoder (see
// recorded_stream.hpp); making them is not timed. Printed at the end as CPU time against the
// budget and as a ratio to the baseline measured in the same run (a frame of a one-pane board):
//   30-pane board, update + view + layout + display list                  <= 2 ms
// The update and the view of the 30-pane board are also timed apart, and the starting board for
// comparison. "allocations_per_frame" counts operator new calls of the timed part.
// A batch must not cost the board much more than the frame it arrives in: the 30-pane frame is
// also printed as a ratio to the same board's frame without a batch (view only), at most 2.
// Two answers to the user must come within one frame; each is timed up to its first display list
// and printed as a ratio to the plain frame of the same board (view + layout + display list):
//   switching from a 30-pane board to another 30-pane board                <= 16 ms
//   opening the configuration panel on a pane the click has just focused   <= 16 ms
// Both run with a market list of 5,000 markets, as long as a real one, indexed for the panel's
// market search once when it arrives. Moving the focus to a neighbouring pane with the panel
// closed (the editor follows the focus) is timed the same way, without a budget.
// Both answers also run, in turn within each iteration, with the charts' edges drawn without
// their feathered rims (as where the renderer multisamples, and as the canvas drew before rims):
// "vs_without_rims", the ratio of the medians, stays at or below 1.05. The C library's allocator
// runs with the thresholds the live program's has reached (program_allocator.hpp).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

#include "bench/dashboard/fed_screen.hpp"
#include "bench/dashboard/thirty_pane_board.hpp"
#include "bench/support/alternating.hpp"
#include "bench/support/budget_report.hpp"
#include "bench/support/heap_allocations.hpp"
#include "bench/support/program_allocator.hpp"
#include "data/dashboard/starting_dashboard.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/canvas/frame.hpp"
#include "ui/user_interface.hpp"

namespace {

using dashboard::DashboardMessage;
using M = DashboardMessage;

constexpr ui::Size kWindow{1920, 1080};

// `catalogue` grown to `size` markets with unranked ones of made-up venues, so the markets it
// holds keep their places in the listing.
data::Catalogue listing(data::Catalogue catalogue, std::size_t size) {
  constexpr std::uint64_t kFirstMadeUp = 1'000'000;
  for (std::uint64_t n = 0; catalogue.size() < size; ++n) {
    const std::string venue = "venue" + std::to_string(n % 50);
    const std::string pair = "coin" + std::to_string(n) + "usd";
    data::Market market;
    market.id = data::MarketId{kFirstMadeUp + n};
    market.slug = venue + ":" + pair;
    market.exchange = data::Exchange{venue, venue};
    market.instrument.base.symbol = "coin" + std::to_string(n);
    market.instrument.quote.symbol = "usd";
    market.instrument.label = data::instrument_label(pair);
    catalogue.emplace(market.id, std::move(market));
  }
  return catalogue;
}

// A loaded screen fed by the recorded stream, drawing into its own display list.
class Frame {
 public:
  // `listed` markets in the catalogue at least: the service's own and made-up ones after them.
  explicit Frame(dashboard::Dashboard saved, std::size_t listed = 0)
      : fed_(std::move(saved),
             [listed](data::Catalogue catalogue) { return listing(std::move(catalogue), listed); }),
        renderer_(fixture::text_engine(), list_) {
    fed_.warm([this] { draw(); });
  }

  std::vector<data::MarketUpdate> next_batch() { return fed_.next_batch(); }
  void apply(std::vector<data::MarketUpdate> batch) { fed_.apply(std::move(batch)); }
  void send(M message) { fed_.send(std::move(message)); }
  const dashboard::DashboardScreen& screen() const { return fed_.screen(); }

  void draw() {
    list_.clear();
    ui::UserInterface<M> ui(fed_.screen().view(fed_.theme()), kWindow, renderer_);
    benchmark::DoNotOptimize(ui.draw(renderer_, ui::Defaults{}, {-1, -1}));
    benchmark::DoNotOptimize(list_.size());
  }

 private:
  bench::FedScreen fed_;
  ui::DisplayList list_;
  ui::Renderer renderer_;
};

dashboard::Dashboard with_selected(dashboard::Board board) {
  dashboard::Dashboard d;
  d.boards.selected = std::move(board);
  return d;
}

// Runs `body(batch, untimed)` per iteration with the next batch made outside the timing.
// `untimed(block)` runs a part of the body with the timing paused and returns what it returns; its
// allocations are not counted either.
template <class Body>
void frames(benchmark::State& state, Frame& frame, Body body) {
  std::size_t updates = 0, allocated = 0, left_out = 0;
  // Pauses the timing for as long as it lives and counts the allocations made meanwhile; one
  // made while paused already leaves both to the outer one.
  int depth = 0;
  struct Paused {
    benchmark::State& state;
    std::size_t& left_out;
    int& depth;
    const bool outer = depth++ == 0;
    const std::size_t before = (outer ? state.PauseTiming() : void(), bench::heap_allocations());
    ~Paused() {
      if (--depth > 0) return;
      left_out += bench::heap_allocations() - before;
      state.ResumeTiming();
    }
  };
  auto untimed = [&](auto block) -> decltype(auto) {
    const Paused paused{state, left_out, depth};
    return block();
  };
  for (auto _ : state) {
    state.PauseTiming();
    auto batch = frame.next_batch();
    updates += batch.size();
    const std::size_t before = bench::heap_allocations();
    state.ResumeTiming();
    body(std::move(batch), untimed);
    allocated += bench::heap_allocations() - before;
  }
  allocated -= left_out;
  const auto n = static_cast<double>(state.iterations());
  state.counters["updates_per_batch"] = static_cast<double>(updates) / n;
  state.counters["allocations_per_frame"] = static_cast<double>(allocated) / n;
}

void Baseline(benchmark::State& state) {
  static Frame frame(with_selected(dashboard::Board{
      dashboard::Uuid{}, "One", dashboard::leaf(dashboard::Module{dashboard::Text{"Notes"}})}));
  frames(state, frame, [&](auto, auto&) { frame.draw(); });
}

Frame& thirty() {
  static Frame frame(bench::thirty_pane_dashboard());
  return frame;
}

void ThirtyPanes(benchmark::State& state) {
  frames(state, thirty(), [&](auto batch, auto&) {
    thirty().apply(std::move(batch));
    thirty().draw();
  });
}

void ThirtyPanesUpdate(benchmark::State& state) {
  frames(state, thirty(), [&](auto batch, auto&) { thirty().apply(std::move(batch)); });
}

void ThirtyPanesView(benchmark::State& state) {
  frames(state, thirty(), [&](auto, auto&) { thirty().draw(); });
}

void StartingBoard(benchmark::State& state) {
  static Frame frame(dashboard::starting_dashboard(std::nullopt));
  frames(state, frame, [&](auto batch, auto&) {
    frame.apply(std::move(batch));
    frame.draw();
  });
}

constexpr std::size_t kCatalogueMarkets = 5000;
constexpr std::array<const char*, 2> kThirtyPaneBoards{"Thirty", "Thirty more"};

// Two boards of 30 panes, the first one selected, after the starting board; the market list as
// long as a real service's, which the configuration panel's market search indexes.
Frame& two_boards() {
  static Frame frame(
      [] {
        dashboard::Dashboard d = bench::thirty_pane_dashboard();
        dashboard::Board other = bench::thirty_pane_board();
        d.boards.selected.name = kThirtyPaneBoards[0];
        other.name = kThirtyPaneBoards[1];
        d.boards.next.insert(d.boards.next.begin(), std::move(other));
        return d;
      }(),
      kCatalogueMarkets);
  return frame;
}

void PlainFrame(benchmark::State& state) {
  frames(state, two_boards(), [&](auto, auto&) { two_boards().draw(); });
}

// The 30-pane board that is not active.
dashboard::BoardChoice the_other_board(const dashboard::LoadedState& loaded) {
  const std::string wanted = kThirtyPaneBoards[loaded.board.name == kThirtyPaneBoards[0] ? 1 : 0];
  for (const auto* list : {&loaded.previous, &loaded.next})
    for (const dashboard::Board& board : *list)
      if (board.name == wanted) return {board.name, board.id};
  return {};
}

// An answer timed as the software renderer draws it, then again without rims, by `timed_` in
// both cases (the rimless one untimed by the benchmark); the ratio of their medians is the
// "vs_without_rims" counter. `reset` (untimed) undoes the answer where it must be undone.
class AgainstRimless {
 public:
  enum Variant : std::size_t { kFeathered, kRimless };
  template <class Untimed, class Answer, class Reset>
  void run(Untimed& untimed, Answer&& answer, Reset&& reset) {
    timed_.time(kFeathered, answer);
    untimed([&] {
      reset();
      ui::canvas::set_feathered_edges(false);
      timed_.time(kRimless, answer);
      ui::canvas::set_feathered_edges(true);
      reset();
    });
  }
  void report(benchmark::State& state) const {
    state.counters["vs_without_rims"] = timed_.ratio(kFeathered, kRimless);
  }

 private:
  bench::Alternating timed_{2};
};

// Selects the other 30-pane board and draws its first frame: its panes are built from the saved
// board, their caches cold.
void BoardSwitch(benchmark::State& state) {
  Frame& frame = two_boards();
  AgainstRimless against;
  frames(state, frame, [&](auto, auto& untimed) {
    const auto select = [&] {
      M message = untimed([&] {
        return M{M::Board{dashboard::BoardMessage{
            dashboard::BoardMessage::Select{the_other_board(*frame.screen().loaded)}}}};
      });
      frame.send(std::move(message));
      frame.draw();
    };
    against.run(untimed, select, [] {});
  });
  against.report(state);
}

// Moves the focus to the right-hand neighbour and back again on alternate calls, so that every
// move gives the panel's editor a pane it was not built for.
class FocusSwing {
 public:
  M next() {
    const auto direction =
        right_ ? ui::pane_grid::Direction::Right : ui::pane_grid::Direction::Left;
    right_ = !right_;
    return M{M::FocusAdjacent{direction}};
  }

 private:
  bool right_ = true;
};

// The press on a pane's configure button focuses that pane and opens the panel: the panel's
// editor is built for the pane in the same frame. The panel is closed again untimed.
void OpenConfiguration(benchmark::State& state) {
  Frame& frame = two_boards();
  FocusSwing focus;
  AgainstRimless against;
  frames(state, frame, [&](auto, auto& untimed) {
    const auto open = [&] {
      frame.send(focus.next());
      frame.send(M{M::Configure{*frame.screen().loaded->board.grid.idle_focus()}});
      frame.draw();
    };
    const auto close = [&] {
      frame.send(M{M::CloseOverlay{}});
      frame.draw();
    };
    against.run(untimed, open, close);
  });
  against.report(state);
}

// The focus moves with the panel closed; the panel's editor follows it in the frame that shows
// it.
void FocusPane(benchmark::State& state) {
  Frame& frame = two_boards();
  FocusSwing focus;
  frames(state, frame, [&](auto, auto&) {
    frame.send(focus.next());
    frame.draw();
  });
}

// What a batch adds to a frame of the 30-pane board: the charts catch up with it instead of
// being built again, so the frame stays within twice the one without.
void print_batch_cost(const bench::RatioReporter& reporter) {
  constexpr double kMostBatchCost = 2.0;
  const auto with = reporter.times.find("Dashboard/30_panes_frame");
  const auto without = reporter.times.find("Dashboard/30_panes_view_only");
  if (with == reporter.times.end() || without == reporter.times.end() || without->second <= 0)
    return;
  const double ratio = with->second / without->second;
  std::printf("\n30-pane frame with a batch against one without: ratio %.2f (at most %.0f) %s\n",
              ratio, kMostBatchCost, ratio <= kMostBatchCost ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  bench::allocate_as_the_live_program();
  const bench::Budgeted entries[] = {{"Baseline/one_text_pane_frame", Baseline, 0},
                                     {"Dashboard/30_panes_frame", ThirtyPanes, 2000},
                                     {"Dashboard/30_panes_update_only", ThirtyPanesUpdate, 0},
                                     {"Dashboard/30_panes_view_only", ThirtyPanesView, 0},
                                     {"Dashboard/starting_board_frame", StartingBoard, 0}};
  const bench::Budgeted answers[] = {{"Answer/30_panes_plain_frame", PlainFrame, 0},
                                     {"Answer/board_switch_frame", BoardSwitch, 16000},
                                     {"Answer/open_configuration_frame", OpenConfiguration, 16000},
                                     {"Answer/pane_focus_frame", FocusPane, 0}};
  bench::register_budgeted(entries);
  bench::register_budgeted(answers);

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  bench::print_against_budgets(reporter, entries, "baseline frame");
  print_batch_cost(reporter);
  bench::print_against_budgets(reporter, answers, "plain frame of the same board");
  return 0;
}
