#include "chart/axes.hpp"

#include <algorithm>
#include <cmath>

#include "chart/numeric.hpp"
#include "chart/scale/short_numbers.hpp"
#include "chart/scale/time_scale.hpp"
#include "chart/scale/value_ticks.hpp"

namespace chart {

namespace {

using scale::floating::ShortForm;
using scale::floating::TickLabels;
using scale::time::TimeMark;

constexpr float kTextSize = 14;
constexpr float kMargin = 100;    // the value axis right of the plot
constexpr float kBand = 35;       // the time band below the rows
constexpr float kTextInset = 88;  // value texts start this far left of the right edge
// Tag texts measured since the marks were made, kept for the redraws while the crosshair moves:
// at most this many, as rows have few tags.
constexpr std::size_t kMostKeptTags = 16;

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

// A row's edges and the band its texts stay in: lo and hi are 8 pixels inside the edges.
struct Limits {
  float upper, lower, lo, hi;
};

Limits limits_of(const RowScale& scale) {
  const float upper = std::fmin(scale.top, scale.bottom),
              lower = std::fmax(scale.top, scale.bottom);
  return {upper, lower, std::round(upper + 8), std::round(lower - 8)};
}

// The pixel row a value's label stands on.
float label_row(const RowScale& scale, double value) {
  return std::floor(scale.y_f32(value)) + 0.5f;
}

template <class A>
Text value_text(const Chart<A>& chart, std::string content, Point at) {
  Text text{.content = {},
            .position = at,
            .color = chart.text_color,
            .size = kTextSize,
            .font = chart.font,
            .horizontal_alignment = ui::HorizontalAlignment::Left,
            .vertical_alignment = ui::VerticalAlignment::Center};
  text.content = std::move(content);
  return text;
}

template <class A>
Text time_text(const Chart<A>& chart, const TimeMark& mark, float top) {
  return {.content = mark.text,
          .position = {mark.x, top},
          .color = chart.text_color,
          .size = kTextSize,
          .font = chart.time_font,
          .horizontal_alignment = ui::HorizontalAlignment::Center,
          .vertical_alignment = ui::VerticalAlignment::Top};
}

template <class A>
class AxesPainter {
 public:
  AxesPainter(const Chart<A>& chart, Surface& frame, ChartState::AxesMarks& marks)
      : chart_(chart),
        frame_(frame),
        marks_(marks),
        w_(frame.size().width),
        h_(frame.size().height) {}

  void outline() {
    if (!chart_.border) return;
    axis_.move_to({0.5f, 0.5f})
        .line_to({w_ - 0.5f, 0.5f})
        .line_to({w_ - 0.5f, h_ - 0.5f})
        .line_to({0.5f, h_ - 0.5f})
        .close();
  }

  void time_band() {
    const float y0 = h_ - kBand;
    const auto& minor = marks_.time.minor;
    for (std::size_t i = 0; i < minor.size(); ++i) {
      const TimeMark& mark = minor[i];
      const float xl = std::floor(mark.x) + 0.5f;
      switch (mark.tag) {
        case TimeMark::Tag::Line:
          axis_.move_to({xl, y0}).line_to({xl, y0 + 19});
          break;
        case TimeMark::Tag::Tick:
          axis_.move_to({xl, y0}).line_to({xl, y0 + 3});
          break;
        case TimeMark::Tag::Label:
          time_label(mark, y0 + 4, marks_.minor_extents[i]);
          break;
      }
    }
    const auto& major = marks_.time.major;
    for (std::size_t i = 0; i < major.size(); ++i) {
      const TimeMark& mark = major[i];
      const float xl = std::floor(mark.x) + 0.5f;
      if (mark.tag == TimeMark::Tag::Line)
        axis_.move_to({xl, h_ - 16}).line_to({xl, h_});
      else if (mark.tag == TimeMark::Tag::Label)
        time_label(mark, h_ - 15, marks_.major_extents[i]);
    }
  }

  void rows(std::span<const RowScale> scales) {
    const std::size_t n = std::min({chart_.rows.size(), scales.size(), marks_.rows.size()});
    for (std::size_t i = 0; i < n; ++i)
      row(chart_.rows[i], scales[i], marks_.rows[i], marks_.tick_extents[i]);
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
  void time_label(const TimeMark& mark, float top, const std::optional<TextExtent>& extent) {
    Text text = time_text(chart_, mark, top);
    text.extent = extent;
    frame_.fill_text(std::move(text));
  }

  void row(const Row<A>& row, const RowScale& scale, const TickLabels& ticks,
           const std::vector<std::optional<TextExtent>>& extents) {
    const float edge = std::floor(scale.bottom) + 0.5f;
    stroke_line({0, edge}, {w_, edge}, chart_.line_color);
    axis_.move_to({w_ - 99.5f, std::round(scale.bottom)})
        .line_to({w_ - 99.5f, std::round(scale.top)});

    placed_.clear();
    tags_.clear();
    const auto decimals = [&](double v) {
      if (ticks.by_magnitude) return log_decimals(v);
      if (ticks.flat)
        return static_cast<int>(std::max(row.flat_decimals, scale::floating::needed_decimals(v)));
      return static_cast<int>(ticks.decimals);
    };

    const Limits limits = limits_of(scale);
    if (const auto& hover = chart_.state.hover;
        hover && limits.upper < hover->y && hover->y < limits.lower) {
      const double value = scale.value_at(hover->y);
      tag(scale, value, scale::floating::fixed(value, decimals(value)), chart_.text_color, limits,
          false);
    }
    for (const auto& element : row.elements)
      for (const ValueLabel& label : element->value_labels()) {
        std::string content =
            label.text ? *label.text : scale::floating::fixed(label.value, decimals(label.value));
        if (label.color)
          tag(scale, label.value, std::move(content), *label.color, limits, true);
        else
          tick(scale, label.value, content, std::nullopt, limits);
      }
    for (std::size_t i = 0; i < ticks.ticks.size(); ++i)
      tick(scale, ticks.ticks[i].first, ticks.ticks[i].second, extents[i], limits);
  }

  bool crowded(float yv) const {
    return std::ranges::any_of(placed_,
                               [&](const Placed& p) { return std::fabs(p.y - yv) <= p.half; });
  }

  // A value tick: its mark on the axis, unless a tag already marks that row, and its text where
  // no label placed before is too close and it stays 8 pixels inside the row.
  void tick(const RowScale& scale, double value, const std::string& content,
            const std::optional<TextExtent>& extent, const Limits& limits) {
    const float yv = scale.y_f32(value);
    const float u = std::floor(yv) + 0.5f;
    if (!(limits.upper < u && u < limits.lower)) return;
    if (std::find(tags_.begin(), tags_.end(), u) == tags_.end())
      axis_.move_to({w_ - 100, u}).line_to({w_ - 94, u});
    if (crowded(yv)) return;
    if (limits.lo <= u && u <= limits.hi) {
      Text text = value_text(chart_, content, {w_ - kTextInset, u});
      text.extent = extent;
      if (frame_.fits(text)) frame_.fill_text(std::move(text));
    }
    placed_.push_back({yv, 14.0f});
  }

  // A coloured tag: a box with the value's text, drawn whole or not at all, and only in a row
  // that holds its box (one lower would push it over the separator and the next row's tags). A
  // text too wide for the axis is written short where it has a short form ("8.77T").
  void tag(const RowScale& scale, double value, std::string content, Color color,
           const Limits& limits, bool keep_measure) {
    if (limits.lo > limits.hi) return;
    const float yv = scale.y_f32(value);
    const float u = std::floor(yv) + 0.5f;
    if (!(limits.upper < u && u < limits.lower)) return;
    if (crowded(yv)) return;
    const float at = std::fmax(limits.lo, std::fmin(limits.hi, u));
    Text text = value_text(chart_, std::move(content), {w_ - kTextInset, at});
    text.extent = measured(text, keep_measure);
    if (!frame_.fits_across(text))
      if (const ShortForm form = scale::floating::short_form(value); form.exponent != 0) {
        text.content = scale::floating::short_text(value, form);
        text.extent = measured(text, keep_measure);
      }
    if (!frame_.fits(text)) return;
    const Color box = mixed(color, chart_.background);
    frame_.fill_rectangle({w_ - 94, std::floor(at - 8)}, {90, 16}, box);
    stroke_line({w_ - 100, u}, {w_ - 94, u}, box);
    tags_.push_back(u);
    frame_.fill_text(std::move(text));
    placed_.push_back({yv, 16.0f});
  }

  // The text's measure; an element's tag is kept, as it comes back at each crosshair move.
  std::optional<TextExtent> measured(const Text& text, bool keep) {
    if (!keep) return frame_.measure(text);
    auto& kept = marks_.tag_extents;
    for (const auto& [content, extent] : kept)
      if (content == text.content) return extent;
    const auto extent = frame_.measure(text);
    if (!extent) return extent;
    if (kept.size() >= kMostKeptTags) kept.clear();
    kept.emplace_back(text.content, *extent);
    return extent;
  }

  // A single line stroked at once, through one reused path.
  void stroke_line(Point from, Point to, Color color) {
    line_.clear();
    line_.move_to(from).line_to(to);
    frame_.stroke(line_, color);
  }

  const Chart<A>& chart_;
  Surface& frame_;
  ChartState::AxesMarks& marks_;
  float w_, h_;
  Path axis_;
  Path line_;
  std::vector<Placed> placed_;
  std::vector<float> tags_;
};

// A row's ticks with the text each shows where it is written (8 pixels inside the row) and its
// measure. Their digits too wide for the value axis, they are all written short, in one unit.
void row_marks(const Surface& frame, const Text& model, const RowScale& scale, TickLabels& ticks,
               std::vector<std::optional<TextExtent>>& extents) {
  const Limits limits = limits_of(scale);
  extents.assign(ticks.ticks.size(), std::nullopt);
  std::vector<double> written;
  bool too_wide = false;
  Text text = model;
  for (std::size_t i = 0; i < ticks.ticks.size(); ++i) {
    auto& [value, content] = ticks.ticks[i];
    const float u = label_row(scale, value);
    if (!(limits.lo <= u && u <= limits.hi && limits.upper < u && u < limits.lower)) continue;
    if (content.empty()) content = scale::floating::fixed(value, log_decimals(value));
    written.push_back(value);
    text.content = content;
    text.extent = extents[i] = frame.measure(text);
    too_wide = too_wide || !frame.fits_across(text);
  }
  if (!too_wide) return;
  const ShortForm form = scale::floating::short_form(written);
  if (form.exponent == 0) return;
  for (std::size_t i = 0; i < ticks.ticks.size(); ++i) {
    auto& [value, content] = ticks.ticks[i];
    if (content.empty()) continue;
    content = scale::floating::short_text(value, form);
    if (!extents[i]) continue;
    text.content = content;
    text.extent.reset();
    extents[i] = frame.measure(text);
  }
}

// The marks of the time band and the ticks of every row with their texts' measures, computed
// once for the chart state's caches: a hover change redraws the axes with the same marks.
template <class A>
ChartState::AxesMarks& axes_marks(const Chart<A>& chart, const XView<A>* view,
                                  std::span<const RowScale> scales, const Surface& frame) {
  auto& marks = chart.state.axes_marks;
  const Size size = frame.size();
  if (marks && marks->size == size) return *marks;
  marks.emplace();
  marks->size = size;
  if constexpr (std::is_same_v<A, TimeAxis>)
    marks->time = scale::time::time_axis_marks(chart.axis, *view);
  for (const auto& [list, extents] : {std::pair{&marks->time.minor, &marks->minor_extents},
                                      std::pair{&marks->time.major, &marks->major_extents}}) {
    extents->assign(list->size(), std::nullopt);
    for (std::size_t i = 0; i < list->size(); ++i)
      if ((*list)[i].tag == TimeMark::Tag::Label)
        (*extents)[i] = frame.measure(time_text(chart, (*list)[i], 0));
  }
  const Text model = value_text(chart, {}, {size.width - kTextInset, 0});
  for (const RowScale& scale : scales) {
    marks->rows.push_back(scale::floating::tick_labels(scale));
    row_marks(frame, model, scale, marks->rows.back(), marks->tick_extents.emplace_back());
  }
  return *marks;
}

}  // namespace

void draw_time_axes(const Chart<TimeAxis>& chart, const XView<TimeAxis>& view,
                    std::span<const RowScale> scales, Surface& frame) {
  auto& marks = axes_marks(chart, &view, scales, frame);
  AxesPainter<TimeAxis> painter(chart, frame, marks);
  painter.outline();
  painter.time_band();
  painter.rows(scales);
  painter.crosshair();
  painter.finish();
}

void draw_index_axes(const Chart<IndexAxis>& chart, std::span<const RowScale> scales,
                     Surface& frame) {
  auto& marks = axes_marks<IndexAxis>(chart, nullptr, scales, frame);
  AxesPainter<IndexAxis> painter(chart, frame, marks);
  painter.outline();
  painter.rows(scales);
  painter.crosshair();
  painter.finish();
}

}  // namespace chart
