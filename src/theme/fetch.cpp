/*
 * Fetches the user's stored colour text and turns it into a complete Theme. A fetched reply and a
 * bare body both end in decode, which reads the JSON record and hands its text to
 * theme_from_colors, and that in turn pulls one colour per slot from ColorPieces. Failures of the
 * URL, the request or the JSON travel up as a RequestError, while an absent theme or too few
 * colours is no error and gives the defaults.
 */
#include "src/theme/fetch.hpp"

#include <array>
#include <string>

#include "data/json.hpp"
#include "data/request.hpp"

namespace theme {

namespace {

struct CurrentTheme {
  std::string colors;
};
struct ThemeSettings {
  std::optional<CurrentTheme> current_theme;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hexadecimal digits, or "+" and one: the number rules of an unsigned hexadecimal parse.
std::optional<int> pair_value(char a, char b) {
  // The "+" case is tested before the rejection because hex_digit gives -1 for it: "+f" is 15 and
  // "1f" is 31, but "f+" is none.
  int high = hex_digit(a), low = hex_digit(b);
  if (a == '+' && low >= 0) return low;
  if (high < 0 || low < 0) return std::nullopt;
  return high * 16 + low;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::optional<ui::Color> read_piece(std::string_view piece) {
  while (!piece.empty() && piece.front() == '#') piece.remove_prefix(1);
  // Guards the indexing below, which reads bytes 0 to 5 without further checks.
  if (piece.size() < 6) return std::nullopt;
  // A pair boundary inside a multi-byte character makes the piece invalid.
  for (std::size_t cut : {2u, 4u, 6u})
    if (cut < piece.size() && is_continuation(piece[cut])) return std::nullopt;
  std::array<int, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto value = pair_value(piece[2 * i], piece[2 * i + 1]);
    if (!value) return std::nullopt;
    rgb[i] = *value;
  }
  return ui::Color::rgb8(rgb[0], rgb[1], rgb[2]);
}

}  // namespace
}  // namespace theme

// The specialisations stand outside namespace theme, as the language requires, and ahead of
// decode, which is the first to read these records.
template <>
struct data::json::Record<theme::CurrentTheme> {
  static constexpr std::string_view name = "CurrentTheme";
  static constexpr std::array fields = {json::field<&theme::CurrentTheme::colors>("colors")};
};
template <>
struct data::json::Record<theme::ThemeSettings> {
  static constexpr std::string_view name = "ThemeSettings";
  static constexpr std::array fields = {
      json::optional_field<&theme::ThemeSettings::current_theme>("currentTheme")};
};

namespace theme {

std::optional<ui::Color> ColorPieces::next() {
  while (!done_) {
    auto comma = rest_.find(',');
    std::string_view piece = rest_.substr(0, comma);
    if (comma == std::string_view::npos) {
      // The last piece has no comma after it. It is still tried below, and the flag ends the next
      // call; an empty text counts as one empty piece, which read_piece refuses.
      done_ = true;
    } else {
      rest_.remove_prefix(comma + 1);
    }
    if (auto color = read_piece(piece)) return color;
  }
  return std::nullopt;
}

Theme theme_from_colors(std::string_view colors) {
  Theme theme;
  ColorPieces pieces(colors);
  for (auto& slot : theme.colors) {
    auto color = pieces.next();
    // All or nothing: slots already filled are dropped, so stored and default colours never mix.
    if (!color) return Theme::defaults();
    slot = *color;
  }
  return theme;
}

namespace {
std::expected<Theme, data::RequestError> decode(const data::Reply& reply) {
  auto settings = data::request::read_json<ThemeSettings>(reply);
  if (!settings) return std::unexpected(std::move(settings.error()));
  if (!settings->current_theme) return Theme::defaults();
  return theme_from_colors(settings->current_theme->colors);
}
}  // namespace

std::expected<Theme, data::RequestError> read_theme_reply(const std::string& body) {
  data::Reply reply;
  // A bare body carries no status, so it gets that of a success before taking the same path as a
  // fetched reply.
  reply.status = 200;
  reply.body = data::WipedString(body);
  return decode(reply);
}

boost::asio::awaitable<std::expected<Theme, data::RequestError>> fetch(
    data::environment::Addresses addresses, data::ClientIdentity identity) {
  auto url = data::request::join_url(addresses.web_base, "/user/settings?bucket=colorTheme");
  if (!url) co_return std::unexpected(std::move(url.error()));
  auto reply = co_await data::request::send(
      data::Request::get(std::move(*url)).with_identity(addresses, identity));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return decode(*reply);
}

}  // namespace theme
