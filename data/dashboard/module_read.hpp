#pragma once
// Reading a saved pane configuration from a parsed JSON element. Internal to the dashboard
// library: it exposes the JSON parser's element type.
#include <simdjson.h>

#include <string>
#include <vector>

#include "data/dashboard/module.hpp"

namespace dashboard::detail {

// Arrays and objects nest at most this deep, counted from the outermost value.
inline constexpr std::size_t kMaxDepth = 127;

// Collects the configurations of a document's panes while the document is read, then reads
// them all in one pass over their text.
//
// The quick way takes each configuration's text as it stands and leaves the checks of its
// numbers, strings and nesting to the one parse of the batch; when that parse fails the
// document is read again the careful way, in which the document reader checks every value as it
// goes and names the place of the fault.
class ModuleBatch final : public data::json::ValueBatch {
 public:
  // `size_hint`: the length of the document, which bounds the text kept.
  ModuleBatch(bool careful, std::size_t size_hint = 0) : careful_(careful) {
    text_.reserve(size_hint + 2);
  }

  // Consumes the value at the cursor and keeps its text; `index` is its place in the batch.
  bool add(data::json::Cursor& cursor, std::size_t& index) override;
  // Every kept configuration as a module, in the order they were added.
  std::expected<std::vector<Module>, ReadError> read_all();

 private:
  bool careful_;
  std::size_t allowed_depth_ = kMaxDepth;
  std::string text_ = "[";
  std::size_t count_ = 0;
};

// Reads the module at `element`. A value that is not a module this version knows, or that breaks
// one of its key rules, becomes Module::Unknown holding the value as parsed; so this never fails.
Module read_module(simdjson::dom::element element);

// The element as a generic JSON value. Within an object a repeated key keeps its last value.
nlohmann::json to_generic(simdjson::dom::element element);

// Reads a module from a whole document (see ModuleBatch for `careful`).
std::expected<Module, ReadError> read_module_text(std::string_view text, bool careful);

// A single-precision number nearest to `value`; beyond the single-precision range it is infinite.
float narrow_to_f32(double value);

}  // namespace dashboard::detail
