#pragma once
// The summary's price line: the last 96 fifteen-minute closes as a line coloured above and below
// the first close, with the areas between line and level filled, and volume bars beneath. The
// drawing is kept in the pane's cell and redrawn for a new size, after a clear, or where the
// candles it was drawn from changed.
#include <cstdint>
#include <span>
#include <vector>

#include "data/candle.hpp"
#include "data/list_mark.hpp"
#include "src/visualization/summary/summary_cache.hpp"
#include "src/visualization/theme.hpp"
#include "ui/canvas/frame.hpp"

namespace visualization {

inline constexpr std::size_t kSummaryCandles = 96;

// One run of the line on one side of the level, as tagged points in drawing order.
struct PriceRun {
  bool below = false;
  std::vector<ui::Point> points;
};

struct PriceLine {
  float level = 0;  // y of the first close
  std::vector<PriceRun> runs;
  // The runs the newest candle does not shape: all before the run it would extend (the one the
  // candle ahead of it ends), which it may also end with a crossing before starting its own.
  std::size_t settled_runs = 0;
};

// The runs of the line through `candles` (the last ones, at most 96) in a `size` box.
PriceLine price_line(std::span<const data::Candle> candles, ui::Size size);

// The two parts of the drawing: what the newest candle does not shape, and what it does.
enum class SummaryPart : std::uint8_t { Settled, Newest };

// Draws one part of the line, its fills and the volume bars into `frame`.
void draw_summary_chart(ui::canvas::Frame& frame, std::span<const data::Candle> candles,
                        const Palette& palette, SummaryPart part);

// `mark`: where the store's list of `candles` stands; the kept drawing is compared with the
// candles again only when it has moved on from the mark the drawing was made at.
class SummaryChart {
 public:
  SummaryChart(SummaryCache& cache, std::span<const data::Candle> candles, data::ListMark mark,
               std::shared_ptr<const Palette> palette)
      : cache_(&cache), candles_(candles), mark_(mark), palette_(std::move(palette)) {}
  std::vector<ui::canvas::Geometry> draw(ui::Rectangle bounds, ui::Point cursor) const;

 private:
  SummaryCache* cache_;
  std::span<const data::Candle> candles_;
  data::ListMark mark_;
  std::shared_ptr<const Palette> palette_;
};

}  // namespace visualization
