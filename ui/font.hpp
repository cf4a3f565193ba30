#pragma once
#include <string_view>

namespace ui {

// A font selected by the name it was registered under. The empty name is the default font the
// window settings hand to the toolkit.
struct Font {
  std::string_view name;

  static const Font DEFAULT;
  friend constexpr bool operator==(const Font&, const Font&) = default;
};

inline constexpr Font Font::DEFAULT{};

}  // namespace ui
