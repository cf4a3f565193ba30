#include "ui/testing/harness.hpp"

namespace ui::test {
namespace {

void collect_texts(const Description& d, std::string& out) {
  if (d.kind == "text" || d.kind == "text_input") {
    if (!out.empty() && !d.text.empty()) out += ' ';
    out += d.text;
  }
  for (const auto& c : d.children) collect_texts(c, out);
}

void collect_buttons(const Description& d, std::vector<FoundButton>& out) {
  if (d.kind == "button") out.push_back({text_of(d), d.enabled, d.bounds});
  for (const auto& c : d.children) collect_buttons(c, out);
}

void collect_secrets(const Description& d, std::vector<bool>& out) {
  if (d.kind == "text_input") out.push_back(d.secret);
  for (const auto& c : d.children) collect_secrets(c, out);
}

}  // namespace

std::vector<FoundText> texts(const DisplayList& list, Layer layer) {
  std::vector<FoundText> out;
  for (const auto& p : list.layer(layer)) {
    if (const auto* run = std::get_if<TextRun>(&p)) {
      out.push_back({std::string(list.text(*run)), run->bounds, run->color, run->size, run->font,
                     run->horizontal, run->vertical});
    }
  }
  return out;
}

std::vector<FoundButton> buttons(const Description& tree) {
  std::vector<FoundButton> out;
  collect_buttons(tree, out);
  return out;
}

std::vector<bool> holds_secret(const Description& tree) {
  std::vector<bool> out;
  collect_secrets(tree, out);
  return out;
}

std::string text_of(const Description& tree) {
  std::string out;
  collect_texts(tree, out);
  return out;
}

}  // namespace ui::test
