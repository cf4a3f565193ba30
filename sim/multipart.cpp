/*
 * Turns a multipart form body into a map of field names to values. The boundary is taken from the
 * content type, then one offset walks the body from delimiter to delimiter. The same parameter
 * lookup serves the content type and the disposition header of each part. A malformed part fails
 * the whole form, so the caller gets no partial map.
 */
#include "sim/multipart.hpp"

#include <cctype>

namespace sim {
namespace {

std::string_view unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// The value of `name=` in a header parameter list ("form-data; name=\"password\"").
std::string_view parameter(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  while ((pos = header.find(name, pos)) != std::string_view::npos) {
    // A hit counts only at the start of a word: in `filename="a"; name="b"` the lookup of `name`
    // passes over the end of `filename` and gives b.
    const bool starts_word = pos == 0 || header[pos - 1] == ' ' || header[pos - 1] == ';';
    const std::size_t eq = pos + name.size();
    if (starts_word && eq < header.size() && header[eq] == '=') {
      std::string_view rest = header.substr(eq + 1);
      if (!rest.empty() && rest.front() == '"') {
        auto close = rest.find('"', 1);
        // An unclosed quote reads as empty, which the callers report as a missing boundary or
        // name.
        return close == std::string_view::npos ? std::string_view{} : rest.substr(1, close - 1);
      }
      return unquote(rest.substr(0, rest.find(';')));
    }
    pos = eq;
  }
  return {};
}

}  // namespace

std::expected<std::map<std::string, std::string>, std::string> parse_multipart(
    std::string_view content_type, std::string_view body) {
  if (!content_type.starts_with("multipart/form-data"))
    return std::unexpected("not a multipart form");
  const std::string_view boundary = parameter(content_type, "boundary");
  if (boundary.empty()) return std::unexpected("multipart form without boundary");
  const std::string delimiter = "--" + std::string(boundary);

  std::map<std::string, std::string> fields;
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::unexpected("multipart form without parts");
  for (;;) {
    // The offset stands on a delimiter that was found, so after this step it is at most the body's
    // size and substr cannot throw.
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") return fields;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::unexpected("malformed multipart delimiter");
    pos += 2;
    const std::size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string_view::npos)
      return std::unexpected("multipart part without header end");
    std::string_view head = body.substr(pos, head_end - pos);
    std::string_view name;
    while (!head.empty()) {
      auto eol = head.find("\r\n");
      std::string_view line = head.substr(0, eol);
      head = eol == std::string_view::npos ? std::string_view{} : head.substr(eol + 2);
      auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string key(line.substr(0, colon));
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == "content-disposition") name = parameter(line.substr(colon + 1), "name");
    }
    const std::size_t value_start = head_end + 4;
    // The line break before a delimiter belongs to the delimiter, so it stays out of the value. A
    // value may itself hold line breaks, and an empty one gives a length of zero.
    const std::size_t next = body.find("\r\n" + delimiter, value_start);
    if (next == std::string_view::npos) return std::unexpected("multipart part without end");
    if (name.empty()) return std::unexpected("multipart part without name");
    fields[std::string(name)] = std::string(body.substr(value_start, next - value_start));
    // Skips the line break alone, because the top of the loop expects to stand on the dashes.
    pos = next + 2;
  }
}

}  // namespace sim
