// Reads multipart/form-data bodies (the sign-in and account forms).
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace sim {

// Field name -> value; a later field of the same name wins. Errors are short texts.
std::expected<std::map<std::string, std::string>, std::string> parse_multipart(
    std::string_view content_type, std::string_view body);

}  // namespace sim
