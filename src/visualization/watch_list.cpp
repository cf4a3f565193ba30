/*
 * Builds the market table afresh from the pane's list, the catalogue and the market data, keeping
 * no rows between calls. The pane's ids become rows of borrowed pointers, which are sorted when a
 * sorting is set; then each shown column is made as a header above its own stack of cells. Names
 * and figures take separate paths: names come from the catalogue entry, figures from a summary
 * that may be absent. The pane lends the scroll and header button states, so it has to outlive the
 * returned element.
 */
#include "src/visualization/watch_list.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/number_text.hpp"
#include "src/font.hpp"
#include "src/style/button.hpp"
#include "src/style/scrollbar.hpp"
#include "src/visualization/numbers.hpp"
#include "src/visualization/whole_columns.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"

namespace visualization {

namespace {

using dashboard::Column;
using Element = ui::Element<Column>;

constexpr float kSpacing = 5;
constexpr float kPadding = 5;
// Each column stacks its cells on its own, so this fixed height is what lines a row up across
// columns: with kSpacing, row n starts n * 21 below the first one.
constexpr float kCellHeight = 16;
constexpr float kHeaderGap = 3;
constexpr float kGlyphSize = 14;
constexpr float kUnsortedSpace = 14;
// The room a header keeps right of its label, kHeaderGap + kUnsortedSpace = 3 + 14, so
// right-aligned figures end under the end of the label. Change the three together.
constexpr float kCellTail = 17;
constexpr std::string_view kNoValue = "--";

// The order in which columns are drawn, left to right.
constexpr auto kColumns = std::to_array<Column>(
    {Column::Venue, Column::Instrument, Column::Last, Column::Low, Column::High,
     Column::ChangeRelative, Column::ChangeAbsolute, Column::VolumeBase, Column::VolumeQuote});
static_assert(kColumns.size() == kColumnCount);

std::string_view header_label(Column c) {
  // Looked up by the enum's numeric value, so the labels must follow the declaration order of
  // Column. The assertion below checks their count, not their order.
  static constexpr auto kLabels = std::to_array<std::string_view>(
      {"Venue", "Market", "Price", "Low", "High", "24h %", "24h Chg", "Vol (Base)", "Vol (Quote)"});
  static_assert(kLabels.size() == kColumnCount, "every column needs its header");
  return kLabels[static_cast<std::size_t>(c)];
}

// Points into the summary, or is null for the names and the two volumes, which have no data::Float
// and so no precision of their own.
const data::Float* float_of(Column c, const data::ResponseResult& s) {
  switch (c) {
    case Column::Last:
      return &s.price.last;
    case Column::Low:
      return &s.price.low;
    case Column::High:
      return &s.price.high;
    case Column::ChangeRelative:
      return &s.price.change.percentage;
    case Column::ChangeAbsolute:
      return &s.price.change.absolute;
    default:
      return nullptr;
  }
}

double number_of(Column c, const data::ResponseResult& s) {
  if (c == Column::VolumeBase) return s.volumeBase;
  if (c == Column::VolumeQuote) return s.volumeQuote;
  const data::Float* f = float_of(c, s);
  return f ? f->value : 0;
}

// Case counts: "Zeta" goes before "alpha", since 'Z' is 90 and 'a' is 97.
Ordering compare_text(std::string_view a, std::string_view b) {
  int r = a.compare(b);  // byte-wise, as unsigned values
  return r < 0 ? Ordering::Less : r > 0 ? Ordering::Greater : Ordering::Equal;
}

}  // namespace

Ordering compare_rows(Column column, const WatchRow& a, const WatchRow& b) {
  if (column == Column::Venue)
    return compare_text(a.market->exchange.name, b.market->exchange.name);
  if (column == Column::Instrument)
    return compare_text(a.market->instrument.label, b.market->instrument.label);
  // Names were settled above, so a missing summary matters to figures alone. It ranks lowest: such
  // rows come first when ascending and last when descending.
  if (!a.summary || !b.summary) {
    if (!a.summary && !b.summary) return Ordering::Equal;
    return a.summary ? Ordering::Greater : Ordering::Less;
  }
  double x = number_of(column, *a.summary), y = number_of(column, *b.summary);
  if (x < y) return Ordering::Less;
  if (x > y) return Ordering::Greater;
  return Ordering::Equal;
}

// The rows point into the catalogue and the market data and own nothing, so they must not outlast
// a change to either. An id listed twice gives two rows.
std::vector<WatchRow> watch_rows(const PaneState::WatchList& pane, const MarketCatalogue& catalogue,
                                 const data::MarketData& data) {
  std::vector<WatchRow> rows;
  rows.reserve(pane.markets.size());
  for (data::MarketId id : pane.markets) {
    auto it = catalogue.find(id);
    if (it == catalogue.end()) continue;
    rows.push_back({&it->second, data.summary(id).loaded()});
  }
  return rows;
}

void sort_rows(std::vector<WatchRow>& rows, dashboard::Sorting sorting) {
  const Ordering wanted =
      sorting.order == dashboard::SortOrder::Ascending ? Ordering::Less : Ordering::Greater;
  // Insertion sort: a row moves up only past rows it strictly goes before.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // A copy, because the first shift below overwrites rows[i]. Ascending 3, 1, 2: the 1 moves
    // past the 3, giving 1, 3, 2; then the 2 passes the 3 and stops at the 1.
    WatchRow row = rows[i];
    std::size_t j = i;
    while (j > 0 && compare_rows(sorting.kind, row, rows[j - 1]) == wanted) {
      rows[j] = rows[j - 1];
      --j;
    }
    rows[j] = row;
  }
}

namespace {

struct Cell {
  std::string text;
  // Without a value the text keeps its default colour.
  std::optional<ui::Color> color;
  ui::Font font = ui::Font::DEFAULT;
};

// Where a narrow list runs out of room, the market and its last price are the last columns to go,
// after the venue; the others go from the right.
std::vector<std::size_t> column_ranking(const std::vector<Column>& shown) {
  // Holds positions within `shown`, not enum values. With all nine columns shown it is 1, 2, 0, 3,
  // 4 and so on to 8; with the venue hidden it is simply 0, 1, 2 onwards.
  std::vector<std::size_t> ranking;
  ranking.reserve(shown.size());
  for (const Column first : {Column::Instrument, Column::Last, Column::Venue})
    if (auto it = std::ranges::find(shown, first); it != shown.end())
      ranking.push_back(static_cast<std::size_t>(it - shown.begin()));
  // Every remaining position must be added too, since WholeParts never shows a part its ranking
  // leaves out.
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (std::ranges::find(ranking, i) == ranking.end()) ranking.push_back(i);
  return ranking;
}

Cell cell(Column c, const WatchRow& row, unsigned decimals, const Palette& p) {
  if (c == Column::Venue) return {row.market->exchange.name, std::nullopt, ::Font::DM_SANS_REGULAR};
  if (c == Column::Instrument)
    return {row.market->instrument.label, std::nullopt, ::Font::DM_SANS_REGULAR};
  // Checked after the names, so a market whose summary is not loaded still shows its venue and
  // label, with "--" in the other columns.
  if (!row.summary) return {std::string(kNoValue), std::nullopt};
  const data::ResponseResult& s = *row.summary;
  switch (c) {
    case Column::ChangeRelative: {
      double v = s.price.change.percentage.value;
      return {data::format_percent(v), v >= 0 ? p.positive() : p.negative()};
    }
    case Column::ChangeAbsolute: {
      double v = s.price.change.absolute.value;
      return {format_number(v, decimals), v > 0 ? p.positive() : p.negative()};
    }
    case Column::VolumeBase:
      return {
          data::format_compact(s.volumeBase, ",", ".") + " " + row.market->instrument.base.fmt(),
          std::nullopt};
    case Column::VolumeQuote:
      return {
          data::format_compact(s.volumeQuote, ",", ".") + " " + row.market->instrument.quote.fmt(),
          std::nullopt};
    default:
      // Only Last, Low and High get here, and float_of has a field for each, so the pointer is not
      // null.
      return {format_number(float_of(c, s)->value, decimals), std::nullopt};
  }
}

// A figure column shows one count of decimals, the largest of its rows, so its figures align.
unsigned column_precision(Column c, const std::vector<WatchRow>& rows) {
  // Precisions 2 and 4 give 4 for the whole column. Names, volumes and a column with no loaded
  // summary give 0; the name and volume cells do not use it.
  unsigned d = 0;
  for (const WatchRow& row : rows)
    if (row.summary)
      if (const data::Float* f = float_of(c, *row.summary)) d = std::max<unsigned>(d, f->precision);
  return d;
}

Element header(Column c, ui::ButtonState& state, const std::optional<dashboard::Sorting>& sorting,
               const Palette& p) {
  const bool sorted = sorting && sorting->kind == c;
  auto label = ui::text(std::string(header_label(c)))
                   .font(sorted ? ::Font::DM_SANS_BOLD : ::Font::DM_SANS_REGULAR)
                   .color(sorted ? p.strong_text() : p.dim_text())
                   .height(ui::Length(kCellHeight))
                   .wrap(false);
  // An unsorted header keeps blank room where the sorted one has its glyph.
  Element tail = ui::Space::with_width(ui::Length(kUnsortedSpace));
  if (sorted)
    tail = ui::text(sorting->order == dashboard::SortOrder::Ascending ? "u" : "d")
               .font(::Font::ICONS)
               .size(kGlyphSize)
               .color(p.strong_text());
  return ui::button<Column>(state, ui::row<Column>({std::move(label), std::move(tail)})
                                       .spacing(kHeaderGap)
                                       .align_items(ui::Alignment::Start))
      .padding(0)
      .style(LinkButtonStyle{p})
      .on_press(c);
}

}  // namespace

ui::Element<Column> view_watch_list(PaneState::WatchList& pane, const MarketCatalogue& catalogue,
                                    const data::MarketData& data, const ThemeHandle& theme) {
  const Palette& p = theme.colors();
  std::vector<WatchRow> rows = watch_rows(pane, catalogue, data);
  // Sorts this pass's rows only; pane.markets keeps its own order, which returns once the sorting
  // is cleared.
  if (pane.sorting) sort_rows(rows, *pane.sorting);

  std::vector<Element> columns;
  columns.reserve(kColumns.size());
  std::vector<Column> kept;
  kept.reserve(kColumns.size());
  for (Column c : kColumns) {
    if (!shown(pane.visibility, c)) continue;
    // Taken over all rows, including those scrolled out of sight, so scrolling does not change the
    // decimals.
    const unsigned decimals = column_precision(c, rows);
    std::vector<Element> cells;
    cells.reserve(rows.size());
    for (const WatchRow& row : rows) {
      Cell content = cell(c, row, decimals, p);
      // A cell is one line: the table scrolls, it never folds a number.
      auto t = ui::text(std::move(content.text))
                   .font(content.font)
                   .height(ui::Length(kCellHeight))
                   .wrap(false);
      if (content.color) t.color(*content.color);
      cells.push_back(std::move(t));
    }
    const bool left = c == Column::Venue || c == Column::Instrument;
    const ui::Alignment align = left ? ui::Alignment::Start : ui::Alignment::End;
    // Rows drawn whole or not at all: one scrolled partly out of the pane is left out, as is the
    // header.
    Element body =
        ui::row<Column>({WholeRows<Column>(std::move(cells)).spacing(kSpacing).align_items(align),
                         ui::Space(ui::Length(kCellTail), ui::Length(0))});
    // The header is part of its column: it goes where the column goes.
    Element head = WholeRows<Column>({header(c, pane.headers[kept.size()], pane.sorting, p)});
    columns.push_back(ui::column<Column>({std::move(head), std::move(body)})
                          .spacing(kSpacing)
                          .align_items(align));
    // Must follow the header's construction, where kept.size() picks the button state: with the
    // venue hidden, the market column uses headers[0]. It also keeps `kept` in step with
    // `columns`, as the ranking's positions require.
    kept.push_back(c);
  }
  return ui::Scrollable<Column>(pane.scroll)
      .push(WholeColumns<Column>(std::move(columns))
                .ranking(column_ranking(kept))
                .spacing(kSpacing)
                .padding(kPadding))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .style(ScrollbarStyle{p});
}

}  // namespace visualization
