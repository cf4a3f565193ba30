#pragma once
// The user's colour theme: the settings bucket "colorTheme" holds a text of colours separated by
// ","; the first seven valid ones make the Theme. No theme stored, or fewer than seven valid
// colours, gives the default theme. The client never writes it.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <optional>
#include <string_view>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/request_error.hpp"
#include "src/theme/palette.hpp"

namespace theme {

// Yields, in text order, the colour of every valid piece and passes over the others. A valid
// piece: any number of leading "#", then at least six bytes whose first six are three pairs,
// each two hexadecimal digits (either case) or "+" and one digit. Later bytes are ignored.
class ColorPieces {
 public:
  explicit ColorPieces(std::string_view text) : rest_(text), done_(false) {}
  std::optional<ui::Color> next();

 private:
  std::string_view rest_;
  bool done_;
};

inline ColorPieces parse_colors(std::string_view text) { return ColorPieces(text); }

// The theme a stored colour text gives: its first seven colours, else the defaults.
Theme theme_from_colors(std::string_view colors);

// The reply of the settings service, decoded: none when no theme is stored. A reply that is not
// a valid record gives DecodingFailed.
std::expected<Theme, data::RequestError> read_theme_reply(const std::string& body);

// GET {web}/user/settings?bucket=colorTheme stamped with the identity.
boost::asio::awaitable<std::expected<Theme, data::RequestError>> fetch(
    data::environment::Addresses addresses, data::ClientIdentity identity);

}  // namespace theme
