/*
 * Builds the debug text of values and writes the report lines that carry it to standard error.
 * Tuples, records and lists call begin_item before each element and end_items once at the end; the
 * two must pair up, because they share the indentation depth. RepeatedReport thins out a run of
 * equal texts before they reach debug_report_text.
 */
#include "data/debug.hpp"

#include <cstdio>

namespace data {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Source paths are shown from the repository root, as the program's own files are known.
std::string_view relative(std::string_view path) {
  // The macro has to be a string literal, as the slash is joined to it at compile time. The slash
  // also keeps a sibling directory whose name merely starts the same from matching.
  std::string_view root = VANTORRA_SOURCE_DIR "/";
  if (path.starts_with(root)) path.remove_prefix(root.size());
  // Builds that pass relative paths to the compiler (compiler caches do) give "../x/y.cpp".
  while (path.starts_with("../") || path.starts_with("./")) path.remove_prefix(path.find('/') + 1);
  return path;
}

// The escapes that text and bytes share; false for every other byte.
bool escape_common(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '\t':
      out += "\\t";
      return true;
    case 0:
      out += "\\0";
      return true;
    default:
      return false;
  }
}

}  // namespace

void DebugWriter::string(std::string_view text) {
  out_ += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (escape_common(out_, c)) continue;
    // Bytes from 0x80 up pass through unchanged, so UTF-8 characters stay whole; bytes() escapes
    // them instead.
    if (c < 0x20 || c == 0x7F) {
      out_ += "\\u{";
      // The leading zero is dropped, unlike in the fixed two digits of bytes(): 0x1B ends as 1b
      // between the braces, 0x07 as 7.
      if (c >= 16) out_ += kHex[c >> 4];
      out_ += kHex[c & 15];
      out_ += '}';
    } else {
      out_ += ch;
    }
  }
  out_ += '"';
}

void DebugWriter::bytes(std::string_view data) {
  out_ += "b\"";
  for (char ch : data) {
    auto c = static_cast<unsigned char>(ch);
    if (escape_common(out_, c)) continue;
    if (c < 0x20 || c >= 0x7F) {
      out_ += "\\x";
      out_ += kHex[c >> 4];
      out_ += kHex[c & 15];
    } else {
      out_ += ch;
    }
  }
  out_ += '"';
}

void DebugWriter::begin_item(std::string_view opener) {
  out_ += opener;
  if (pretty_) {
    // Only an opener deepens the level. A comma keeps the depth of the first element, so the
    // single step back in end_items restores it.
    if (opener != ",") ++level_;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(level_) * 4, ' ');
  } else if (opener == "," || opener == " {") {
    out_ += ' ';
  }
}

void DebugWriter::end_items(int count, std::string_view closer, bool spaced) {
  if (count == 0) {
    // Without elements begin_item never ran, so the level is unchanged; list() has written its own
    // "[" and still needs the "]".
    if (closer != "]") return;  // an empty tuple or record prints its name only
    out_ += closer;
    return;
  }
  if (pretty_) {
    out_ += ",\n";
    --level_;
    out_.append(static_cast<std::size_t>(level_) * 4, ' ');
  } else if (spaced) {
    out_ += ' ';
  }
  out_ += closer;
}

std::string_view shown_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // This is the index of the first byte left out. While that byte continues a UTF-8 character, the
  // cut would split it and moves back: with a limit of 200 and a two-byte character starting at
  // 199, 199 bytes remain.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string debug_report_line(const std::source_location& where, std::string_view expression,
                              std::string_view text) {
  std::string line = "[";
  line += relative(where.file_name());
  line += ':';
  line += std::to_string(where.line());
  line += "] ";
  line += expression;
  line += " = ";
  line += text;
  return line;
}

void debug_report_text(const std::source_location& where, std::string_view expression,
                       std::string_view text) {
  std::string line = debug_report_line(where, expression, text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void RepeatedReport::report_text(const std::source_location& where, std::string_view expression,
                                 std::string text) {
  // A run is recognised by the text alone; the place and the expression are not compared.
  if (text != last_) {
    last_ = std::move(text);
    times_ = 0;
  }
  ++times_;
  // A power of two has a single bit set, which this test clears: 4 & 3 is 0, so the 4th is
  // reported; 6 & 5 is 4, so the 6th is not.
  if ((times_ & (times_ - 1)) != 0) return;  // not a power of two
  if (times_ == 1) {
    debug_report_text(where, expression, last_);
    return;
  }
  debug_report_text(where, expression,
                    last_ + " (the same, " + std::to_string(times_) + " times in a row)");
}

}  // namespace data
