// The configuration panel's arm of the dashboard update: each message edits the module of the
// pane the panel showed when it made the message (stamping the change and sending the
// subscriptions) or is ignored.
#include <algorithm>
#include <cmath>

#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/configuration_view.hpp"
#include "src/screen/dashboard/module_state.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/screen/dashboard/typed_name.hpp"

namespace dashboard {

namespace {

using visualization::PaneState;

inline constexpr std::size_t kMaxTextContent = 100;  // bytes

enum class Outcome : bool { Ignored, Edited };
constexpr Outcome kIgnored = Outcome::Ignored;
constexpr Outcome kEdited = Outcome::Edited;

// A module of the pick with the panel's defaults, on `market` where the pick shows one.
PaneState fresh_module(ModulePick pick, MarketId market) {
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
  const auto markets = markets_of(pane);
  if (markets.empty()) return std::nullopt;
  return markets.front();
}

// A time & sales number: kept as typed (digits and points only), stored when it reads as one.
Outcome set_amount(std::string& text, data::Float& value, std::string_view typed) {
  text = keep_number_chars(typed);
  if (text.empty()) {
    value = data::Float{};
    return kEdited;
  }
  const auto parsed = data::Float::from_str(text);
  if (!parsed || !std::isfinite(parsed->value)) return kIgnored;
  value = *parsed;
  return kEdited;
}

struct Configure {
  DashboardScreen& screen;
  LoadedState& state;
  BoardPane& pane;
  ConfigurationEditor& editor;

  // The editor for the pane's new module. `editor` is not used after this.
  void rebuild_editor() {
    state.board.editor = ConfigurationEditor::create(pane.state, state.market_index);
  }
  template <class Controls>
  Controls* controls() {
    auto* options = std::get_if<ConfigurationEditor::Options>(&editor.value);
    return options ? std::get_if<Controls>(&options->controls) : nullptr;
  }
  template <class Kind, class Controls>
  Kind* module_with() {
    return controls<Controls>() ? std::get_if<Kind>(&pane.state.state) : nullptr;
  }

  Outcome operator()(ConfigureMessage::Picker& m) {
    auto* picker = std::get_if<ConfigurationEditor::ModulePicker>(&editor.value);
    if (!picker) return kIgnored;
    if (const auto* kind = std::get_if<PickerMessage::Kind>(&m.message.value)) {
      if (needs_market(kind->pick)) {
        picker->pending = ConfigurationEditor::ModulePicker::Pending{
            kind_of_pick(kind->pick), SearchList<data::Market>(state.market_index)};
        return kIgnored;
      }
      pane.state = fresh_module(kind->pick, MarketId{});
      rebuild_editor();
      return kEdited;
    }
    const auto& market = std::get<PickerMessage::Market>(m.message.value).market;
    if (!picker->pending) return kIgnored;
    const auto pick = pick_of_kind(picker->pending->kind);
    if (!pick) return kIgnored;
    pane.state = fresh_module(*pick, market.id);
    rebuild_editor();
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::ChangeKind& m) {
    const auto market = current_market(pane.state);
    if (needs_market(m.pick) && !market) {
      state.board.editor =
          ConfigurationEditor::picking_market(kind_of_pick(m.pick), state.market_index);
      return kIgnored;
    }
    const ModuleKind old_kind = pane.state.kind();
    pane.state = fresh_module(m.pick, market.value_or(MarketId{}));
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
    return std::erase(list->markets, m.market) > 0 ? kEdited : kIgnored;
  }

  Outcome operator()(ConfigureMessage::MoveMarketUp& m) { return move(m.market, -1); }
  Outcome operator()(ConfigureMessage::MoveMarketDown& m) { return move(m.market, 1); }
  Outcome move(MarketId market, int by) {
    auto* list = std::get_if<PaneState::WatchList>(&pane.state.state);
    if (!list) return kIgnored;
    auto& markets = list->markets;
    const auto at = std::ranges::find(markets, market);
    if (at == markets.end()) return kIgnored;
    if (by < 0 ? at == markets.begin() : at + 1 == markets.end()) return kIgnored;
    std::iter_swap(at, at + by);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::Chart& m) {
    auto* chart = module_with<visualization::CandleChart, ChartControls>();
    if (!chart) return kIgnored;
    std::visit(
        [&]<class O>(const O& option) {
          if constexpr (std::is_same_v<O, ChartOption::Zoom>) {
            chart->set_bar_width(option.value);
            return;
          } else if constexpr (std::is_same_v<O, ChartOption::Interval>) {
            chart->interval = option.interval;
            chart->offset = kInitialChartOffset;
          } else if constexpr (std::is_same_v<O, ChartOption::Style>) {
            chart->variant = option.style;
          } else if constexpr (std::is_same_v<O, ChartOption::ScaleType>) {
            chart->scale_type = option.scale_type;
          } else if constexpr (std::is_same_v<O, ChartOption::ColorMode>) {
            chart->four_color = option.mode;
          } else if constexpr (std::is_same_v<O, ChartOption::RejectOutliers>) {
            chart->reject_outliers = option.on;
          } else {
            chart->heikin_ashi = option.on;
          }
          chart->clear();
        },
        m.option.value);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::OrderBook& m) {
    auto* book = module_with<PaneState::OrderBook, OrderBookControls>();
    if (!book) return kIgnored;
    std::visit(
        [&]<class O>(O& option) {
          if constexpr (std::is_same_v<O, OrderBookOption::Grouping>) {
            // Anything but a positive number means no grouping.
            const auto step = data::Float::from_str(option.text);
            if (step && std::isfinite(step->value) && step->value > 0)
              book->grouping = *step;
            else
              book->grouping.reset();
            controls<OrderBookControls>()->grouping = std::move(option.text);
          } else if constexpr (std::is_same_v<O, OrderBookOption::BarMode>) {
            book->bar_mode = option.mode;
          } else if constexpr (std::is_same_v<O, OrderBookOption::Orientation>) {
            book->orientation = option.orientation;
          } else {
            book->amount_in_quote_units = option.on;
          }
        },
        m.option.value);
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::TimeSales& m) {
    auto* sales = module_with<PaneState::TimeSales, TimeSalesControls>();
    if (!sales) return kIgnored;
    auto& texts = *controls<TimeSalesControls>();
    return std::visit(
        [&]<class O>(const O& option) {
          if constexpr (std::is_same_v<O, TimeSalesOption::MinimumAmount>) {
            return set_amount(texts.minimum_amount, sales->minimum_amount, option.text);
          } else if constexpr (std::is_same_v<O, TimeSalesOption::HighlightThreshold>) {
            return set_amount(texts.highlight_threshold, sales->highlight_threshold, option.text);
          } else if constexpr (std::is_same_v<O, TimeSalesOption::AccumulateAtPrice>) {
            sales->accumulate_at_price = option.on;
          } else if constexpr (std::is_same_v<O, TimeSalesOption::AmountInQuoteUnits>) {
            sales->amount_in_quote_units = option.on;
          } else if constexpr (std::is_same_v<O, TimeSalesOption::ColorMode>) {
            sales->color_mode = option.mode;
          } else {
            sales->highlight = option.on;
          }
          return kEdited;
        },
        m.option.value);
  }

  Outcome operator()(ConfigureMessage::TickChart& m) {
    auto* chart = module_with<visualization::TickChart, TickChartControls>();
    if (!chart) return kIgnored;
    std::visit(
        [&]<class O>(const O& option) {
          if constexpr (std::is_same_v<O, TickChartOption::DrawMode>)
            chart->draw_mode = option.markers_only ? DrawMode::MarkersOnly : DrawMode::Hidden;
          else if constexpr (std::is_same_v<O, TickChartOption::Spacing>)
            chart->spacing = option.spacing;
          else
            chart->spread_mode = option.mode;
        },
        m.option.value);
    chart->clear();
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::Ticker& m) {
    auto* ticker = module_with<PaneState::Ticker, TickerControls>();
    if (!ticker) return kIgnored;
    if (const auto* scale = std::get_if<TickerOption::Scale>(&m.option.value))
      ticker->scale = scale->scale;
    else
      ticker->show_spread = std::get<TickerOption::ShowSpread>(m.option.value).on;
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::WatchList& m) {
    auto* list = module_with<PaneState::WatchList, WatchListControls>();
    if (!list) return kIgnored;
    if (auto* label = std::get_if<WatchListOption::Label>(&m.option.value)) {
      std::string bounded = bounded_edit(list->label, std::move(label->text));
      if (bounded == list->label) return kIgnored;
      list->label = std::move(bounded);
    } else {
      bool& flag =
          shown(list->visibility, std::get<WatchListOption::ToggleColumn>(m.option.value).column);
      flag = !flag;
    }
    return kEdited;
  }

  Outcome operator()(ConfigureMessage::Text& m) {
    auto* text = module_with<PaneState::Text, TextControls>();
    if (!text) return kIgnored;
    return std::visit(
        [&]<class O>(O& option) {
          if constexpr (std::is_same_v<O, TextOption::Content>) {
            if (option.text.size() > kMaxTextContent) return kIgnored;
            text->content = std::move(option.text);
          } else if constexpr (std::is_same_v<O, TextOption::Scale>) {
            text->scale = option.scale;
          } else {
            text->hide_background = option.on;
          }
          return kEdited;
        },
        m.option.value);
  }

  Outcome operator()(ConfigureMessage::Done&) {
    state.mode.value = ScreenMode::Normal{};
    return kIgnored;
  }
};

}  // namespace

PaneState new_watch_list() { return PaneState{PaneState::WatchList{}}; }

DashboardScreen::Update update_configuration(DashboardScreen& screen, ui::pane_grid::Pane pane,
                                             ConfigureMessage message) {
  if (!screen.loaded) return {};
  LoadedState& state = *screen.loaded;
  auto target = configuration_target(state.board, pane, state.market_index);
  if (!target) return {};
  Configure step{screen, state, target->pane, target->editor};
  if (std::visit(step, message.value) == kIgnored) return {};
  screen.stamp();
  return DashboardScreen::Update::stay(screen.subscribe());
}

}  // namespace dashboard
