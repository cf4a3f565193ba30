// One view pass of the sign-in page (build the tree, lay it out, draw the display list) with warm
// text caches, against a baseline pass of a lone text in the same process.
#include <benchmark/benchmark.h>

#include "src/app/sign_in_page.hpp"
#include "src/font.hpp"
#include "ui/display_list.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"
#include "ui/widget/text.hpp"

namespace {

ui::typeset::Engine& engine() {
  static ui::typeset::Engine* e = [] {
    auto* engine = new ui::typeset::Engine;
    for (const EmbeddedFont& f : embedded_fonts()) engine->register_font(f.font.name, f.bytes);
    return engine;
  }();
  return *e;
}

template <class M, class View>
void view_pass(benchmark::State& state, View view) {
  ui::DisplayList list;
  for (auto _ : state) {
    list.clear();
    ui::Renderer renderer(engine(), list);
    ui::UserInterface<M> ui(view(), {1024, 768}, renderer);
    benchmark::DoNotOptimize(ui.draw(renderer, ui::Defaults{}, {-1, -1}));
  }
}

void BM_Baseline_LoneText(benchmark::State& state) {
  view_pass<int>(state, [] { return ui::Element<int>(ui::text("Vantorra")); });
}
BENCHMARK(BM_Baseline_LoneText);

void BM_SignInPage(benchmark::State& state) {
  session::SignInForm form;
  form.user_name = "demo";
  const Palette palette = Palette::from_theme(Theme::defaults());
  view_pass<session::SignInMessage>(state, [&] { return app::sign_in_page(form, palette); });
}
BENCHMARK(BM_SignInPage);

}  // namespace
