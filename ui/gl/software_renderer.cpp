#include "ui/gl/software_renderer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace ui::gl {

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Mesa's llvmpipe and softpipe (also under zink, which names the Vulkan device it runs on), its
  // older swrast ("Software Rasterizer"), Windows' own GL 1.1 and its WARP adapter.
  constexpr std::array<std::string_view, 6> kSoftware{
      "llvmpipe", "softpipe", "swrast", "software", "basic render driver", "gdi generic"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace ui::gl
