#include "chart/axes.hpp"

#include <algorithm>
#include <cmath>

#include "chart/numeric.hpp"
#include "chart/scale/time_scale.hpp"
#include "chart/scale/value_ticks.hpp"

namespace chart {

namespace {

using scale::time::TimeMark;

constexpr float kTextSize = 14;
constexpr float kMargin = 100;  // the value axis right of the plot
constexpr float kBand = 35;     // the time band below the rows

struct Placed {
  float y;
  float half;
};

// Decimals of a value printed on a logarithmic row: 4 - floor(log10 v) through the signed
// 8-bit range, then 0 to 8.
int log_decimals(double value) {
  const std::int8_t exponent = saturating_cast<std::int8_t>(std::floor(std::log10(value)));
  const std::int8_t d = saturating_cast<std::int8_t>(4.0 - exponent);
  return std::clamp<int>(d, 0, 8);
}

Color mixed(Color c, Color toward) {
  return {c.r + (toward.r - c.r) * 0.7f, c.g + (toward.g - c.g) * 0.7f,
          c.b + (toward.b - c.b) * 0.7f, c.a + (toward.a - c.a) * 0.7f};
}

template <class A>
class AxesPainter {
 public:
  AxesPainter(const Chart<A>& chart, Surface& frame)
      : chart_(chart), frame_(frame), w_(frame.size().width), h_(frame.size().height) {}

  void outline() {
    if (!chart_.border) return;
    axis_.move_to({0.5f, 0.5f})
        .line_to({w_ - 0.5f, 0.5f})
        .line_to({w_ - 0.5f, h_ - 0.5f})
        .line_to({0.5f, h_ - 0.5f})
        .close();
  }

  void time_band(const scale::time::TimeMarks& marks) {
    const float y0 = h_ - kBand;
    for (const TimeMark& mark : marks.minor) {
      const float xl = std::floor(mark.x) + 0.5f;
      switch (mark.tag) {
        case TimeMark::Tag::Line:
          axis_.move_to({xl, y0}).line_to({xl, y0 + 19});
          break;
        case TimeMark::Tag::Tick:
          axis_.move_to({xl, y0}).line_to({xl, y0 + 3});
          break;
        case TimeMark::Tag::Label:
          time_text(mark, y0 + 4);
          break;
      }
    }
    for (const TimeMark& mark : marks.major) {
      const float xl = std::floor(mark.x) + 0.5f;
      if (mark.tag == TimeMark::Tag::Line)
        axis_.move_to({xl, h_ - 16}).line_to({xl, h_});
      else if (mark.tag == TimeMark::Tag::Label)
        time_text(mark, h_ - 15);
    }
  }

  void rows(std::span<const RowScale> scales, std::span<const scale::floating::TickLabels> ticks) {
    const std::size_t n = std::min({chart_.rows.size(), scales.size(), ticks.size()});
    for (std::size_t i = 0; i < n; ++i) row(chart_.rows[i], scales[i], ticks[i]);
  }

  void crosshair() {
    if (!chart_.state.hover) return;
    const ui::Point hover = *chart_.state.hover;
    const float xc = std::floor(hover.x) + 0.5f, yc = std::floor(hover.y) + 0.5f;
    Path path;
    if (hover.x < w_ - kMargin) path.move_to({xc, 0}).line_to({xc, h_});
    path.move_to({0, yc}).line_to({w_ - 90, yc});
    frame_.stroke(path, chart_.line_color);
  }

  void finish() { frame_.stroke(axis_, chart_.line_color); }

 private:
  void time_text(const TimeMark& mark, float top) {
    frame_.fill_text({.content = mark.text,
                      .position = {mark.x, top},
                      .color = chart_.text_color,
                      .size = kTextSize,
                      .font = chart_.time_font,
                      .horizontal_alignment = ui::HorizontalAlignment::Center,
                      .vertical_alignment = ui::VerticalAlignment::Top});
  }

  void row(const Row<A>& row, const RowScale& scale, const scale::floating::TickLabels& ticks) {
    const float edge = std::floor(scale.bottom) + 0.5f;
    stroke_line({0, edge}, {w_, edge}, chart_.line_color);
    axis_.move_to({w_ - 99.5f, std::round(scale.bottom)})
        .line_to({w_ - 99.5f, std::round(scale.top)});
    const float upper = std::fmin(scale.top, scale.bottom),
                lower = std::fmax(scale.top, scale.bottom);
    const float lo = std::round(upper + 8), hi = std::round(lower - 8);

    placed_.clear();
    tags_.clear();
    const auto decimals = [&](double v) {
      if (ticks.by_magnitude) return log_decimals(v);
      if (ticks.flat)
        return static_cast<int>(std::max(row.flat_decimals, scale::floating::needed_decimals(v)));
      return static_cast<int>(ticks.decimals);
    };

    const Limits limits{upper, lower, lo, hi};
    if (const auto& hover = chart_.state.hover; hover && upper < hover->y && hover->y < lower)
      label(scale, scale.value_at(hover->y), nullptr, chart_.text_color, limits, decimals);
    for (const auto& element : row.elements)
      for (const ValueLabel& tag : element->value_labels())
        label(scale, tag.value, tag.text ? &*tag.text : nullptr, tag.color, limits, decimals);
    for (const auto& [value, text] : ticks.ticks)
      label(scale, value, text.empty() ? nullptr : &text, std::nullopt, limits, decimals);
  }

  // The row's edges and the band its texts stay in.
  struct Limits {
    float upper, lower, lo, hi;
  };

  // One label: a tag when it has a colour, else a tick; its text, when none is given, is the
  // value printed with the row's decimals.
  template <class Decimals>
  void label(const RowScale& scale, double value, const std::string* text,
             std::optional<Color> color, const Limits& limits, const Decimals& decimals) {
    const auto [upper, lower, lo, hi] = limits;
    const float yv = scale.y_f32(value);
    const float u = std::floor(yv) + 0.5f;
    if (!(upper < u && u < lower)) return;
    const bool tag = color.has_value();
    if (!tag && std::find(tags_.begin(), tags_.end(), u) == tags_.end())
      axis_.move_to({w_ - 100, u}).line_to({w_ - 94, u});
    for (const Placed& p : placed_)
      if (std::fabs(p.y - yv) <= p.half) return;
    const float at = std::fmax(lo, std::fmin(hi, u));
    if (tag) {
      const Color box = mixed(*color, chart_.background);
      frame_.fill_rectangle({w_ - 94, std::floor(at - 8)}, {90, 16}, box);
      stroke_line({w_ - 100, u}, {w_ - 94, u}, box);
      tags_.push_back(u);
    }
    if (tag || (lo <= u && u <= hi)) {
      frame_.fill_text({.content = text ? *text : scale::floating::fixed(value, decimals(value)),
                        .position = {w_ - 88, at},
                        .color = chart_.text_color,
                        .size = kTextSize,
                        .font = chart_.font,
                        .horizontal_alignment = ui::HorizontalAlignment::Left,
                        .vertical_alignment = ui::VerticalAlignment::Center});
    }
    placed_.push_back({yv, tag ? 16.0f : 14.0f});
  }

  // A single line stroked at once, through one reused path.
  void stroke_line(Point from, Point to, Color color) {
    line_.clear();
    line_.move_to(from).line_to(to);
    frame_.stroke(line_, color);
  }

  const Chart<A>& chart_;
  Surface& frame_;
  float w_, h_;
  Path axis_;
  Path line_;
  std::vector<Placed> placed_;
  std::vector<float> tags_;
};

// The marks of the time band and the ticks of every row, computed once for the chart state's
// caches: a hover change redraws the axes with the same marks.
template <class A>
const ChartState::AxesMarks& axes_marks(const Chart<A>& chart, const XView<A>* view,
                                        std::span<const RowScale> scales, Size size) {
  auto& marks = chart.state.axes_marks;
  if (marks && marks->size == size) return *marks;
  marks.emplace();
  marks->size = size;
  if constexpr (std::is_same_v<A, TimeAxis>)
    marks->time = scale::time::time_axis_marks(chart.axis, *view);
  for (const RowScale& scale : scales) marks->rows.push_back(scale::floating::tick_labels(scale));
  return *marks;
}

}  // namespace

void draw_time_axes(const Chart<TimeAxis>& chart, const XView<TimeAxis>& view,
                    std::span<const RowScale> scales, Surface& frame) {
  const auto& marks = axes_marks(chart, &view, scales, frame.size());
  AxesPainter<TimeAxis> painter(chart, frame);
  painter.outline();
  painter.time_band(marks.time);
  painter.rows(scales, marks.rows);
  painter.crosshair();
  painter.finish();
}

void draw_index_axes(const Chart<IndexAxis>& chart, std::span<const RowScale> scales,
                     Surface& frame) {
  const auto& marks = axes_marks<IndexAxis>(chart, nullptr, scales, frame.size());
  AxesPainter<IndexAxis> painter(chart, frame);
  painter.outline();
  painter.rows(scales, marks.rows);
  painter.crosshair();
  painter.finish();
}

}  // namespace chart
