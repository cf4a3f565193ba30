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
  hasher.write(std::string_view("text"));
  hasher.write(std::string_view(content_));
  hasher.write(size_.value_or(kDefaultTextSize));
  hasher.write(font_.name);
  hasher.write(width_);
  hasher.write(height_);
}

void Text::describe(Description& out, Layout layout) const {
  out.kind = "text";
  out.text = content_;
  out.bounds = layout.bounds();
}

}  // namespace ui
