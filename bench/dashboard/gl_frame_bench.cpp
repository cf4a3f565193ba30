// The GL side of a frame of the 30-pane board at 1920 x 1080 on the software renderer (llvmpipe,
// under a private X server): a batch of the local service's markets applied, the display list
// made (neither timed), then the frame drawn where it changed and shown (timed, until the
// renderer is done), and the same frame drawn whole and shown, the baseline, within the same
// iteration so that load on the machine weighs on both alike. Printed as counters, and the first
// two on a line of their own that says "OVER" where one misses its target:
//   ratio      the changed parts' frame over the whole frame (process CPU)   <= 0.5
//   redrawn    the share of the window drawn again, on average              <= 0.15
//   parts      the rectangles drawn and shown a frame, on average
// The batches come ten a second, as the service ticks.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "bench/dashboard/fed_screen.hpp"
#include "bench/dashboard/thirty_pane_board.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/gl/backend.hpp"
#include "ui/run.hpp"
#include "ui/user_interface.hpp"
#include "ui/window/window.hpp"

namespace {

using M = bench::FedScreen::M;

constexpr ui::Size kWindow{1920, 1080};
// As the local service ticks.
constexpr int kBatchesPerSecond = 10;
// The figures the frame drawn in parts is held to (see the top of the file).
constexpr double kMostRatio = 0.5;
constexpr double kMostRedrawn = 0.15;

std::chrono::nanoseconds process_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The board in a window of its own: the screen fed by the recorded stream, its display list, and
// the backend that draws it.
class Board {
 public:
  static Board* open() {
    auto server = test_support::Xvfb::start(static_cast<int>(kWindow.width),
                                            static_cast<int>(kWindow.height));
    if (!server) {
      std::fprintf(stderr, "no X server: %s\n", server.error().c_str());
      return nullptr;
    }
    setenv("DISPLAY", server->display().c_str(), 1);
    ui::WindowSettings settings;
    settings.size = kWindow;
    settings.resizable = false;
    settings.decorations = false;
    auto window = ui::Window::create(settings, "gl frame bench", ui::Mode::Windowed);
    if (!window) return nullptr;
    auto backend = ui::gl::Backend::create({.samples = 4,
                                            .window_shows_parts = (*window)->can_show_parts(),
                                            .software = std::nullopt});
    if (!backend) return nullptr;
    return new Board(std::move(*server), std::move(*window), std::move(*backend));
  }

  // The next frame's display list, made from the next batch.
  void next() {
    fed_.apply(fed_.next_batch());
    make_list();
  }

  // The display list of the screen as it stands.
  void make_list() {
    list_.clear();
    ui::Renderer renderer(fixture::text_engine(), list_);
    ui::UserInterface<M> ui(fed_.screen().view(fed_.theme()), kWindow, renderer);
    benchmark::DoNotOptimize(ui.draw(renderer, ui::Defaults{}, ui::kNoCursor));
  }

  // Draws the list (whole where `whole`) and shows it as the program does, until the renderer is
  // done; the share of the window drawn.
  double draw(bool whole) {
    const ui::Window::FrameStart frame = window_->begin_frame();
    if (whole || !frame.kept) backend_->window_lost_frame();
    backend_->draw(list_, fixture::text_engine(), frame.framebuffer, 1, ui::Color::BLACK);
    if (backend_->shows_parts())
      window_->show_parts(backend_->redrawn());
    else
      window_->swap_buffers();
    glFinish();
    fixture::text_engine().end_frame();
    return ui::detail::share(backend_->redrawn(), frame.framebuffer);
  }

  std::size_t parts() const { return backend_->redrawn().size(); }

 private:
  Board(test_support::Xvfb server, std::unique_ptr<ui::Window> window,
        std::unique_ptr<ui::gl::Backend> backend)
      : server_(std::move(server)),
        window_(std::move(window)),
        backend_(std::move(backend)),
        fed_(bench::thirty_pane_dashboard(), {}, kBatchesPerSecond) {
    fed_.warm([this] {
      make_list();
      draw(false);
    });
  }

  test_support::Xvfb server_;
  std::unique_ptr<ui::Window> window_;
  std::unique_ptr<ui::gl::Backend> backend_;
  bench::FedScreen fed_;
  ui::DisplayList list_;
};

// The frame drawn where it changed (the time reported), then drawn whole (the baseline).
void ThirtyPanesChangedParts(benchmark::State& state) {
  static Board* board = Board::open();
  if (board == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  std::chrono::nanoseconds parts_cpu{}, whole_cpu{};
  double redrawn = 0, parts = 0;
  for (auto _ : state) {
    board->next();
    const auto t0 = std::chrono::steady_clock::now();
    const auto c0 = process_cpu();
    redrawn += board->draw(false);
    const auto c1 = process_cpu();
    const auto t1 = std::chrono::steady_clock::now();
    parts += static_cast<double>(board->parts());
    board->draw(true);
    const auto c2 = process_cpu();
    parts_cpu += c1 - c0;
    whole_cpu += c2 - c1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ratio"] =
      static_cast<double>(parts_cpu.count()) / static_cast<double>(whole_cpu.count());
  state.counters["redrawn"] = redrawn / n;
  state.counters["parts"] = parts / n;
  state.counters["whole_cpu_ms"] = std::chrono::duration<double, std::milli>(whole_cpu).count() / n;
  state.counters["parts_cpu_ms"] = std::chrono::duration<double, std::milli>(parts_cpu).count() / n;
  const double ratio = state.counters["ratio"], share = redrawn / n;
  std::printf(
      "changed parts against the whole frame: process CPU ratio %.2f (at most %.2f) %s, "
      "window redrawn %.1f %% (at most %.0f %%) %s\n",
      ratio, kMostRatio, ratio <= kMostRatio ? "ok" : "OVER", 100 * share, 100 * kMostRedrawn,
      share <= kMostRedrawn ? "ok" : "OVER");
}
BENCHMARK(ThirtyPanesChangedParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
