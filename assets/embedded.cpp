/*
 * Defines the asset accessors as views over the bytes between two external symbols, without
 * copying.
 */
#include "assets/embedded.hpp"

// The `_end` symbol must lie one past the last byte, as the size is the difference of the two
// addresses.
#define VANTORRA_ASSET(name)                                                                \
  extern "C" const std::byte vantorra_asset_##name[];                                       \
  extern "C" const std::byte vantorra_asset_##name##_end[];                                 \
  std::span<const std::byte> assets::name() {                                               \
    return {vantorra_asset_##name,                                                          \
            static_cast<std::size_t>(vantorra_asset_##name##_end - vantorra_asset_##name)}; \
  }

VANTORRA_ASSET(iosevka)
VANTORRA_ASSET(dm_sans_regular)
VANTORRA_ASSET(dm_sans_bold)
VANTORRA_ASSET(icons)
VANTORRA_ASSET(window_icon)
