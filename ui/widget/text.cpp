#include "ui/widget/text.hpp"

namespace ui {

Node Text::layout(Renderer& renderer, const Limits& limits) const {
  Limits l = limits.width(width_).height(height_);
  Size measured =
      renderer.measure(content_, size_.value_or(kDefaultTextSize), font_, l.max(), wrap_);
  return Node(l.resolve(measured));
}

MouseInteraction Text::draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point,
                            const Rectangle&) const {
  renderer.fill_text({content_, layout.bounds(), color_.value_or(defaults.text_color),
                      size_.value_or(kDefaultTextSize), font_, horizontal_, vertical_, wrap_});
  return MouseInteraction::Idle;
}

void Text::hash_layout(Hasher& hasher) const {
  hasher.write_kind("text", std::string_view(content_), size_.value_or(kDefaultTextSize),
                    font_.name, width_, height_);
}

void Text::describe(Description& out, Layout layout) const {
  out.start("text", layout.bounds());
  out.text = content_;
}

}  // namespace ui
