#pragma once
// Whether the GL driver draws on the processor: the software renderers of machines without a
// graphics card, of virtual machines and of remote desktops. There every sample of every pixel
// costs processor time, so the drawing takes one sample per pixel and smooth edges come from the
// quad shader and the tessellator's feathered edges alone; and a copy of the whole window costs
// as much as drawing it.
#include <string_view>

namespace ui::gl {

// Whether GL_RENDERER names a software rasterizer.
bool is_software_renderer(std::string_view renderer);

}  // namespace ui::gl
