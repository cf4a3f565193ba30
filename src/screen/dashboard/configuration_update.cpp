// The configuration panel's arm of the dashboard update: each message edits the module of the
// pane the panel showed when it made the message (stamping the change and sending the
// subscriptions) or is ignored.
#include <algorithm>
#include <cmath>

#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/configuration_view.hpp"
#include "src/screen/dashboard/module_state.hpp"
#include "src/screen/dashboard/overloaded.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/screen/dashboard/typed_name.hpp"

namespace dashboard {

namespace {

using visualization::PaneState;

// Counted by `size()`, so in bytes, not characters: 100 ASCII letters fit, but only 50 characters
// of two bytes each.
inline constexpr std::size_t kMaxTextContent = 100;  // bytes

// Ignored means that the board needs no stamp and no new subscriptions, not that nothing happened:
// an arm may still have changed the editor, such as its pending kind or a number text.
enum class Outcome : bool { Ignored, Edited };
constexpr Outcome kIgnored = Outcome::Ignored;
constexpr Outcome kEdited = Outcome::Edited;

// A module of the pick with the panel's defaults, on `market` where the pick shows one.
PaneState fresh_module(ModulePick pick, MarketId market) {
  // No default label, so the compiler can warn about a pick without a case. `market` is not read
  // for a text or a watch list, so callers may pass an empty id for those.
  switch (pick) {
    case ModulePick::CandleChart:
      return pane_from_module(Module{Module::Chart{market}});
    case ModulePick::OrderBook:
      return pane_from_module(Module{Module::OrderBook{.market = market,
                                                       .grouping = std::nullopt,
                                                       .bar_mode = BarMode::Combined,
                                                       .orientation = Orientation::Horizontal,
                                                       .amount_in_quote_units = false}});
    case ModulePick::Summary:
      return pane_from_module(Module{Module::Summary{market}});
    case ModulePick::TickChart:
      return pane_from_module(Module{Module::TickChart{market}});
    case ModulePick::Ticker:
      return pane_from_module(Module{Module::Ticker{market}});
    case ModulePick::TimeSales:
      return pane_from_module(Module{Module::TimeSales{market}});
    case ModulePick::Text:
      return pane_from_module(Module{Text{}});
    case ModulePick::WatchList:
      break;
  }
  return new_watch_list();
}

// The market a new module of another kind keeps: the pane's one market, or a watch list's first.
std::optional<MarketId> current_market(const PaneState& pane) {
  // An empty list is sent back as nothing before `front()`, which needs at least one element.
  const auto markets = markets_of(pane);
  if (markets.empty()) return std::nullopt;
  return markets.front();
}

// A time & sales number: kept as typed (digits and points only), stored when it reads as one.
Outcome set_amount(std::string& text, data::Float& value, std::string_view typed) {
  // The text is written before it is parsed, so the input shows what was typed even while it is no
  // number yet. Signs and letters are dropped first: "-5" becomes "5" and "1e5" becomes "15".
  text = keep_number_chars(typed);
  // Clearing the field is an edit of its own and puts the default value back; it does not count as
  // a failed parse.
  if (text.empty()) {
    value = data::Float{};
    return kEdited;
  }
  const auto parsed = data::Float::from_str(text);
  // On a text that does not parse, or parses to infinity or NaN, the stored value stays the last
  // good one while the input keeps the new text, so the two may differ until the next good edit.
  if (!parsed || !std::isfinite(parsed->value)) return kIgnored;
  value = *parsed;
  return kEdited;
}

// The visitor for one message, with one call operator per message type. It holds references into
// the board and its editor, so it is made for a single update and not kept.
struct Configure {
  DashboardScreen& screen;
  LoadedState& state;
  BoardPane& pane;
  ConfigurationEditor& editor;

  // The editor for the pane's new module. `editor` is not used after this.
  void rebuild_editor() {
    // Replaces the very object `editor` refers to, so pointers taken into it earlier, such as
    // `picker`, must not be read afterwards. `editor_pane` can stay as it is: the pane is the same
    // one, and the next `configuration_target` call therefore finds this editor instead of
    // building another.
    state.board.editor = ConfigurationEditor::create(pane.state, state.market_index);
  }
  template <class Controls>
  Controls* controls() {
    // Null while the editor is a module picker, and also when its options belong to another kind.
    auto* options = std::get_if<ConfigurationEditor::Options>(&editor.value);
    return options ? std::get_if<Controls>(&options->controls) : nullptr;
  }
  template <class Kind, class Controls>
  Kind* module_with() {
    // Both sides must agree: the editor's controls and the pane's module. A message made for a
    // kind the pane no longer has gets null here, and its arm ignores it.
    return controls<Controls>() ? std::get_if<Kind>(&pane.state.state) : nullptr;
  }

  Outcome operator()(ConfigureMessage::Picker& m) {
    auto* picker = std::get_if<ConfigurationEditor::ModulePicker>(&editor.value);
    if (!picker) return kIgnored;
    const Overloaded arms{
        [&](const PickerMessage::Kind& kind) {
          // The first of two steps: the kind is only noted and the pane stays untouched until a
          // market arrives. Choosing another such kind meanwhile replaces the note and starts a
          // new market search.
          if (needs_market(kind.pick)) {
            picker->pending = ConfigurationEditor::ModulePicker::Pending{
                kind_of_pick(kind.pick), SearchList<data::Market>(state.market_index)};
            return kIgnored;
          }
          pane.state = fresh_module(kind.pick, MarketId{});
          rebuild_editor();
          return kEdited;
        },
        [&](const PickerMessage::Market& chosen) {
          if (!picker->pending) return kIgnored;
          // Copied out of the picker before `rebuild_editor` replaces it. The pending kind came
          // from `kind_of_pick`, so this leads back to the pick that was chosen.
          const auto pick = pick_of_kind(picker->pending->kind);
          if (!pick) return kIgnored;
          pane.state = fresh_module(*pick, chosen.market.id);
          rebuild_editor();
          return kEdited;
        },
    };
    return std::visit(arms, m.message.value);
  }

  Outcome operator()(ConfigureMessage::ChangeKind& m) {
    // Read before the pane is overwritten below. A watch list of markets A and B turned into a
    // ticker gives a ticker on A.
    const auto market = current_market(pane.state);
    // With no market to carry over, only the editor changes: the old module stays in the pane
    // while the picker waits, and the `PickerMessage::Market` arm finishes the change.
    if (needs_market(m.pick) && !market) {
      state.board.editor =
          ConfigurationEditor::picking_market(kind_of_pick(m.pick), state.market_index);
      return kIgnored;
    }
    // Must be taken before the next line, which replaces the module.
    const ModuleKind old_kind = pane.state.kind();
    pane.state = fresh_module(m.pick, market.value_or(MarketId{}));
    // A different kind needs other controls, hence a new editor. Choosing the same kind again
    // keeps the editor with its scroll position and searches, and only its number texts are
    // brought in line.
    if (old_kind == ModuleKind::Empty || old_kind == ModuleKind::Unknown ||
        pick_of_kind(old_kind) != m.pick)
      rebuild_editor();
    else
      refresh_number_texts();
    return kEdited;
  }

  // The same kind chosen again: its settings are the defaults now, and so are the texts showing
  // them.
  void refresh_number_texts() {
    // A fresh order book has no grouping, so an empty text matches it. The time and sales texts
    // are read from the pane, so this has to run after the new module is stored.
    if (auto* c = controls<OrderBookControls>()) c->grouping.clear();
    if (auto* c = controls<TimeSalesControls>()) {
      const auto* t = std::get_if<PaneState::TimeSales>(&pane.state.state);
      c->minimum_amount = t ? t->minimum_amount.to_string() : std::string();
      c->highlight_threshold = t ? t->highlight_threshold.to_string() : std::string();
    }
  }

  Outcome operator()(ConfigureMessage::SelectMarket& m) {
    pane.state = with_market(pane.state, m.market.id);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::AddMarket& m) {
    // Done before the checks below, so the market search takes the focus even when the market is
    // refused as a duplicate or because the list is full.
    if (auto* options = std::get_if<ConfigurationEditor::Options>(&editor.value);
        options && options->markets)
      options->markets->input = ui::TextInputState::focused();
    auto* list = std::get_if<PaneState::WatchList>(&pane.state.state);
    if (!list || list->markets.size() >= visualization::kWatchListLimit ||
        std::ranges::find(list->markets, m.market.id) != list->markets.end())
      return kIgnored;
    list->markets.push_back(m.market.id);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::RemoveMarket& m) {
    auto* list = std::get_if<PaneState::WatchList>(&pane.state.state);
    if (!list) return kIgnored;
    // `std::erase` returns how many entries it removed; zero means that the market was not listed,
    // and nothing is stamped.
    return std::erase(list->markets, m.market) > 0 ? kEdited : kIgnored;
  }

  Outcome operator()(ConfigureMessage::MoveMarketUp& m) { return move(m.market, -1); }
  Outcome operator()(ConfigureMessage::MoveMarketDown& m) { return move(m.market, 1); }
  // Swaps a market with its neighbour; `by` is -1 for up and 1 for down. In A, B, C, moving B up
  // gives B, A, C, while moving A up or C down is ignored.
  Outcome move(MarketId market, int by) {
    auto* list = std::get_if<PaneState::WatchList>(&pane.state.state);
    if (!list) return kIgnored;
    auto& markets = list->markets;
    const auto at = std::ranges::find(markets, market);
    if (at == markets.end()) return kIgnored;
    // Keeps `at + by` inside the list for the swap. `at + 1` may be formed because the end was
    // ruled out just above.
    if (by < 0 ? at == markets.begin() : at + 1 == markets.end()) return kIgnored;
    std::iter_swap(at, at + by);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::Chart& m) {
    auto* chart = module_with<visualization::CandleChart, ChartControls>();
    if (!chart) return kIgnored;
    // Whether the drawn chart is now stale; a new bar width clears it by itself.
    const Overloaded arms{
        [&](const ChartOption::Zoom& o) {
          chart->set_bar_width(o.value);
          return false;
        },
        [&](const ChartOption::Interval& o) {
          chart->interval = o.interval;
          // Another interval also returns the chart to its initial position instead of keeping the
          // old scroll offset.
          chart->offset = kInitialChartOffset;
          return true;
        },
        [&](const ChartOption::Style& o) {
          chart->variant = o.style;
          return true;
        },
        [&](const ChartOption::ScaleType& o) {
          chart->scale_type = o.scale_type;
          return true;
        },
        [&](const ChartOption::ColorMode& o) {
          chart->four_color = o.mode;
          return true;
        },
        [&](const ChartOption::RejectOutliers& o) {
          chart->reject_outliers = o.on;
          return true;
        },
        [&](const ChartOption::HeikinAshi& o) {
          chart->heikin_ashi = o.on;
          return true;
        },
    };
    const bool stale = std::visit(arms, m.option.value);
    if (stale) chart->clear();
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::OrderBook& m) {
    auto* book = module_with<PaneState::OrderBook, OrderBookControls>();
    if (!book) return kIgnored;
    const Overloaded arms{
        [&](OrderBookOption::Grouping& o) {
          // Anything but a positive number means no grouping.
          const auto step = data::Float::from_str(o.text);
          // "0.5" sets a grouping; "0", an empty text or an infinite value removes it. Unlike
          // `set_amount`, a bad text does not leave the former value in place.
          if (step && std::isfinite(step->value) && step->value > 0)
            book->grouping = *step;
          else
            book->grouping.reset();
          // Stored as typed, even if it set no grouping. It comes last because the move empties
          // `o.text`, which the parse above still reads. The controls exist, since `module_with`
          // has just found them.
          controls<OrderBookControls>()->grouping = std::move(o.text);
        },
        [&](const OrderBookOption::BarMode& o) { book->bar_mode = o.mode; },
        [&](const OrderBookOption::Orientation& o) { book->orientation = o.orientation; },
        [&](const OrderBookOption::AmountInQuoteUnits& o) { book->amount_in_quote_units = o.on; },
    };
    std::visit(arms, m.option.value);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::TimeSales& m) {
    auto* sales = module_with<PaneState::TimeSales, TimeSalesControls>();
    if (!sales) return kIgnored;
    auto& texts = *controls<TimeSalesControls>();
    const Overloaded arms{
        [&](const TimeSalesOption::MinimumAmount& o) {
          return set_amount(texts.minimum_amount, sales->minimum_amount, o.text);
        },
        [&](const TimeSalesOption::HighlightThreshold& o) {
          return set_amount(texts.highlight_threshold, sales->highlight_threshold, o.text);
        },
        [&](const TimeSalesOption::AccumulateAtPrice& o) {
          sales->accumulate_at_price = o.on;
          return kEdited;
        },
        [&](const TimeSalesOption::AmountInQuoteUnits& o) {
          sales->amount_in_quote_units = o.on;
          return kEdited;
        },
        [&](const TimeSalesOption::ColorMode& o) {
          sales->color_mode = o.mode;
          return kEdited;
        },
        [&](const TimeSalesOption::Highlight& o) {
          sales->highlight = o.on;
          return kEdited;
        },
    };
    return std::visit(arms, m.option.value);
  }

  Outcome operator()(ConfigureMessage::TickChart& m) {
    auto* chart = module_with<visualization::TickChart, TickChartControls>();
    if (!chart) return kIgnored;
    const Overloaded arms{
        [&](const TickChartOption::DrawMode& o) {
          chart->draw_mode = o.markers_only ? DrawMode::MarkersOnly : DrawMode::Hidden;
        },
        [&](const TickChartOption::Spacing& o) { chart->spacing = o.spacing; },
        [&](const TickChartOption::SpreadMode& o) { chart->spread_mode = o.mode; },
    };
    std::visit(arms, m.option.value);
    // Each of these options changes the drawing, so the clear is not made to depend on the option
    // as it is for the candle chart.
    chart->clear();
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::Ticker& m) {
    auto* ticker = module_with<PaneState::Ticker, TickerControls>();
    if (!ticker) return kIgnored;
    const Overloaded arms{
        [&](const TickerOption::Scale& o) { ticker->scale = o.scale; },
        [&](const TickerOption::ShowSpread& o) { ticker->show_spread = o.on; },
    };
    std::visit(arms, m.option.value);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::WatchList& m) {
    auto* list = module_with<PaneState::WatchList, WatchListControls>();
    if (!list) return kIgnored;
    const Overloaded arms{
        [&](WatchListOption::Label& o) {
          std::string bounded = bounded_edit(list->label, std::move(o.text));
          // When bounding leaves the label as it was, there is nothing to stamp.
          if (bounded == list->label) return kIgnored;
          list->label = std::move(bounded);
          return kEdited;
        },
        [&](const WatchListOption::ToggleColumn& o) {
          // A reference into the pane's own visibility settings, so flipping it edits the pane.
          // The message carries no target value: sending it twice restores the first state.
          bool& flag = shown(list->visibility, o.column);
          flag = !flag;
          return kEdited;
        },
    };
    return std::visit(arms, m.option.value);
  }

  Outcome operator()(ConfigureMessage::Text& m) {
    auto* text = module_with<PaneState::Text, TextControls>();
    if (!text) return kIgnored;
    const Overloaded arms{
        [&](TextOption::Content& o) {
          // A text over the limit is refused whole, not cut: 100 bytes are taken, while 101 leave
          // the old content in place.
          if (o.text.size() > kMaxTextContent) return kIgnored;
          text->content = std::move(o.text);
          return kEdited;
        },
        [&](const TextOption::Scale& o) {
          text->scale = o.scale;
          return kEdited;
        },
        [&](const TextOption::HideBackground& o) {
          text->hide_background = o.on;
          return kEdited;
        },
    };
    return std::visit(arms, m.option.value);
  }

  Outcome operator()(ConfigureMessage::Done&) {
    // Leaves the panel by changing the screen's mode only. The board is unchanged, hence Ignored,
    // and its editor is kept for the next opening.
    state.mode.value = ScreenMode::Normal{};
    return kIgnored;
  }
};

}  // namespace

PaneState new_watch_list() { return PaneState{PaneState::WatchList{}}; }

// Resolves the pane by the id in the message, not by the present focus, lets `Configure` apply the
// edit, then stamps and subscribes. The message is taken by value so that the arms can move its
// texts out.
DashboardScreen::Update update_configuration(DashboardScreen& screen, ui::pane_grid::Pane pane,
                                             ConfigureMessage message) {
  if (!screen.loaded) return {};
  LoadedState& state = *screen.loaded;
  // May build a new editor if the cached one belongs to another pane; gives nothing if the pane
  // has since been closed.
  auto target = configuration_target(state.board, pane, state.market_index);
  if (!target) return {};
  Configure step{screen, state, target->pane, target->editor};
  if (std::visit(step, message.value) == kIgnored) return {};
  // Both calls follow the visit, so that they work on the edited board.
  screen.stamp();
  return DashboardScreen::Update::stay(screen.subscribe());
}

}  // namespace dashboard
