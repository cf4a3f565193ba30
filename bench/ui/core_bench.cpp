// Compare each figure with the baseline in the same run:
//   LayoutAndDraw2000 / BuildTree2000 should stay at or below 3, and LayoutAndDraw2000 at or
//   below 1 ms on one core. Redrawing unchanged text does no shaping (the cache serves it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "assets/embedded.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;

struct Msg {
  int row;
};

constexpr int kRows = 400;  // five widgets a row: 2,000 widgets

struct Screen {
  std::vector<ButtonState> buttons = std::vector<ButtonState>(kRows);
  std::vector<std::string> names, prices;
  Screen() {
    for (int i = 0; i < kRows; ++i) {
      names.push_back("BTC-USD " + std::to_string(i));
      prices.push_back(std::to_string(60000 + i * 7) + ".25");
    }
  }
};

Element<Msg> build(Screen& s) {
  std::vector<Element<Msg>> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(row<Msg>({text(s.names[i]).width(Length::Fill), text(s.prices[i]).size(14),
                             button<Msg>(s.buttons[i], text("Open")).on_press(Msg{i})})
                       .spacing(10)
                       .align_items(Alignment::Center));
  }
  return column<Msg>(std::move(rows)).spacing(2).width(Length::Fill);
}

std::unique_ptr<typeset::Engine> engine() {
  auto e = std::make_unique<typeset::Engine>();
  (void)e->register_font("", assets::iosevka());
  return e;
}

void BuildTree2000(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) benchmark::DoNotOptimize(build(screen));
}
BENCHMARK(BuildTree2000)->Unit(benchmark::kMicrosecond);

void LayoutAndDraw2000(benchmark::State& state) {
  Screen screen;
  auto text = engine();
  DisplayList list;
  Element<Msg> root = build(screen);
  for (auto _ : state) {
    list.clear();
    Renderer renderer(*text, list);
    UserInterface<Msg> ui(root, {1280, 100000}, renderer);
    benchmark::DoNotOptimize(ui.draw(renderer, {}, {-1, -1}));
    text->end_frame();
  }
  state.counters["shaped"] = static_cast<double>(text->shape_count());
}
BENCHMARK(LayoutAndDraw2000)->Unit(benchmark::kMicrosecond);

void WholeFrame2000(benchmark::State& state) {
  Screen screen;
  auto text = engine();
  DisplayList list;
  for (auto _ : state) {
    list.clear();
    Renderer renderer(*text, list);
    UserInterface<Msg> ui(build(screen), {1280, 100000}, renderer);
    benchmark::DoNotOptimize(ui.draw(renderer, {}, {-1, -1}));
    text->end_frame();
  }
}
BENCHMARK(WholeFrame2000)->Unit(benchmark::kMicrosecond);

// Both phases timed in turn within each iteration, so that load on the machine affects them
// alike; `ratio` is layout and drawing over building.
void LayoutDrawOverBuild(benchmark::State& state) {
  Screen screen;
  auto text = engine();
  DisplayList list;
  std::chrono::nanoseconds building{}, laying_out{};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Element<Msg> root = build(screen);
    auto t1 = std::chrono::steady_clock::now();
    list.clear();
    Renderer renderer(*text, list);
    UserInterface<Msg> ui(root, {1280, 100000}, renderer);
    benchmark::DoNotOptimize(ui.draw(renderer, {}, {-1, -1}));
    text->end_frame();
    auto t2 = std::chrono::steady_clock::now();
    building += t1 - t0;
    laying_out += t2 - t1;
  }
  state.counters["ratio"] =
      static_cast<double>(laying_out.count()) / static_cast<double>(building.count());
}
BENCHMARK(LayoutDrawOverBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
