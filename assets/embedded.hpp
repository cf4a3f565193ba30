#pragma once
// Read-only asset bytes that live in the executable for the whole run; never copied or freed.
#include <cstddef>
#include <span>

namespace assets {

// The monospaced default font, a TrueType file (unpacked from its WOFF2 at build time).
std::span<const std::byte> iosevka();
std::span<const std::byte> dm_sans_regular();
std::span<const std::byte> dm_sans_bold();
// The glyph font "Icons" (OpenType with CFF outlines).
std::span<const std::byte> icons();
// 32 x 32 pixels, rows top to bottom, RGBA with straight alpha: 4,096 bytes.
std::span<const std::byte> window_icon();

}  // namespace assets
