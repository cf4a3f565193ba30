#pragma once
// The saved dashboard: the boards in their order with one selected, each board's tree of split
// panes, and the screen-wide settings.
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/dashboard/box.hpp"
#include "data/dashboard/module.hpp"
#include "data/dashboard/uuid.hpp"

namespace dashboard {

// The direction of a split. Horizontal: `a` above `b`, the ratio is a's share of the height.
// Vertical: `a` left of `b`, the ratio is a's share of the width.
enum class Axis : std::uint8_t { Horizontal, Vertical };
enum class TimeZone : std::uint8_t { Local, Utc };

DASHBOARD_ENUM_NAMES(Axis, "Horizontal", "Vertical");
DASHBOARD_ENUM_NAMES(TimeZone, "Local", "Utc");

// One node of a board's layout tree.
struct Content {
  struct Split {
    Axis axis = Axis::Horizontal;
    // Kept as stored, out-of-range values included; the layout clamps it where it is used.
    float ratio = 0.5f;
    Box<Content> a;
    Box<Content> b;
    bool operator==(const Split&) const = default;
  };
  struct Module {
    dashboard::Module module;
    bool operator==(const Module&) const = default;
  };
  std::variant<Split, Module> value;

  Content() : value(Module{}) {}
  Content(Split node) : value(std::move(node)) {}
  Content(Module node) : value(std::move(node)) {}

  bool operator==(const Content&) const = default;
  nlohmann::json serialize() const;
};

// A split node, and a leaf holding one module.
Content split(Axis axis, float ratio, Content a, Content b);
Content leaf(Module module);

// A list with exactly one selected element: previous, then selected, then next.
template <typename T>
struct SelectList {
  std::vector<T> previous;
  T selected;
  std::vector<T> next;
  bool operator==(const SelectList&) const = default;
};

struct Board {
  Uuid id;
  std::string name;
  Content content;
  bool operator==(const Board&) const = default;
  nlohmann::json serialize() const;
};

struct Dashboard {
  // Limits applied when the dashboard is read.
  static constexpr double kMinScale = 1.0;
  static constexpr double kMaxScale = 4.0;
  static constexpr std::uint16_t kMinUpdateRate = 1;
  static constexpr std::uint16_t kMaxUpdateRate = 30;

  SelectList<Board> boards;
  double scale_factor = 1.0;
  std::uint16_t update_rate = 5;
  TimeZone time_zone = TimeZone::Local;

  bool operator==(const Dashboard&) const = default;

  // Reads the saved dashboard from JSON text: none when the text is the literal null. Any
  // failure outside a module's own configuration fails the whole read.
  static std::expected<std::optional<Dashboard>, ReadError> deserialize(std::string_view text);

  // The JSON value of the dashboard; object keys come out sorted at every depth.
  nlohmann::json serialize() const;
};

// The scale as the reader keeps it: rounded to hundredths (halves away from zero), then held
// within 1.0 to 4.0.
double limit_scale_factor(double value);

}  // namespace dashboard
