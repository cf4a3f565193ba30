#pragma once
// The canvas program behind the candle-chart and tick-chart panes: rows of elements over one
// shared horizontal axis. Built afresh on every view; everything that must outlive the pass
// (caches, hover point, drag and modifier cells) is borrowed from the pane.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "chart/axis.hpp"
#include "chart/chart_state.hpp"
#include "chart/message.hpp"
#include "chart/row.hpp"
#include "ui/canvas/geometry.hpp"
#include "ui/event.hpp"
#include "ui/font.hpp"
#include "ui/renderer.hpp"

namespace chart {

template <class A>
struct Chart {
  using Message = PerAxis<A, ChartMessage, TickChartMessage>;

  ChartState& state;
  std::vector<Row<A>> rows;  // top to bottom
  A axis;
  ui::Font font = ui::Font::DEFAULT;       // value-axis texts
  ui::Font time_font = ui::Font::DEFAULT;  // time-axis labels
  Color background = Color::BLACK;
  Color line_color = Color::BLACK;
  Color text_color = Color::WHITE;
  bool border = false;           // also frame the canvas
  std::uint64_t item_count = 0;  // candles, or the next tick index; bounds dragging
  ui::Modifiers& modifiers;      // the last modifiers seen
  DragState& drag;
  std::int32_t offset = 0;
  bool focused = false;            // keys count only then
  float zoom = 1;                  // time charts: bar spacing in pixels, 1 to 49
  std::uint8_t spacing_level = 0;  // index charts: 0 to 9
  // Draw each element's newest item in a layer of its own, so that when only those change
  // (ChartState::clear_newest) the rest is kept. Works when every element draws it apart.
  bool newest_apart = false;

  // [axes, elements], [axes, elements, newest items] when drawn apart, or nothing when every
  // element is empty. Texts are measured with the renderer's fonts: a tag whose text would not
  // show whole is left out, and tick texts too wide for the value axis are written short. The
  // form without a renderer measures nothing and takes every text to fit.
  std::vector<ui::canvas::Geometry> draw(const ui::Renderer& renderer, ui::Rectangle bounds,
                                         ui::Point cursor) const;
  std::vector<ui::canvas::Geometry> draw(ui::Rectangle bounds, ui::Point cursor) const;
  ui::MouseInteraction mouse_interaction(ui::Rectangle bounds, ui::Point cursor) const;
  // Hover, drag, wheel and keys. A cursor with a negative coordinate is unavailable.
  std::pair<ui::Status, std::optional<Message>> update(const ui::Event& event, ui::Rectangle bounds,
                                                       ui::Point cursor);

  // The view and row scales for a canvas of `size`; none when every element is empty.
  std::optional<ChartLayout<A>> layout(Size size) const;
  // Which items of the elements a drawing covers.
  enum class Items : std::uint8_t { All, AllButNewest, Newest };
  // The layers' drawing routines.
  void draw_axes(Surface& frame, const ChartLayout<A>& layout) const;
  void draw_elements(Surface& frame, const ChartLayout<A>& layout, Items items = Items::All) const;
  // Whether the newest items are drawn in a layer of their own.
  bool draws_newest_apart() const;

 private:
  std::vector<ui::canvas::Geometry> draw_layers(const ui::Renderer* renderer,
                                                ui::Rectangle bounds) const;
  using Update = std::pair<ui::Status, std::optional<Message>>;
  // The steps of `update`: keys zoom (time charts also take control with Up or Down), the
  // pointer moves the crosshair, a left-button drag pans and the wheel zooms.
  Update on_keyboard(const ui::keyboard::Event& event);
  void hover(std::optional<ui::Point> at);
  Update on_drag(float x);  // x: the cursor's, from the chart's left edge
  Update on_wheel(float delta, bool inside);
};

extern template struct Chart<TimeAxis>;
extern template struct Chart<IndexAxis>;

// The zoom steps of candle charts, in single precision, on multiples of 0.05 from 1 to 49.
float zoom_in(float zoom);
float zoom_out(float zoom);

}  // namespace chart
