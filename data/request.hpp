#pragma once
// Every REST call of the client: a Request value built step by step, sent on a fresh HTTP
// exchange, with every status and transport failure turned into one RequestError.
//
//   auto url = request::api_url(addresses, "/markets");
//   if (!url) co_return std::unexpected(url.error());
//   auto sending = request::send(Request::get(*url).with_identity(addresses, identity));
//   auto reply = co_await std::move(sending);
//   if (!reply) co_return std::unexpected(reply.error());
//   co_return request::read_json<Response<std::vector<ResponseMarket>>>(*reply);
//
// Throughout the program an awaitable operation is made first and then awaited by name, as above,
// never built inside the co_await expression: g++ 12 mishandles temporaries there.
//
// Redirects are followed here (at most `redirect` hops); when one leaves the scheme, host or port
// of the request, Cookie, Origin and the client marker are dropped, and so is the body: a 301, 302
// or 303 goes on as a GET without it, a 307 or 308 that would carry it on is refused. https never
// leads to http.
// The service addresses are handed in by the caller; time-outs and the extra trusted authority
// come from environment::transport().
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/json.hpp"
#include "data/request_error.hpp"
#include "data/secret.hpp"

namespace session {
struct Token;
}

namespace data {

struct ClientIdentity;

namespace environment {
struct Addresses;
}

// A parsed absolute URL, kept as its text.
struct Url {
  std::string text;
  friend bool operator==(const Url&, const Url&) = default;
};

enum class Method : std::uint8_t { Get, Post };

struct Header {
  std::string name;
  Secret value;  // Cookie values hold the session: wiped when released
};

// Header names are case-insensitive; each name holds one value.
class HeaderMap {
 public:
  void set(std::string_view name, std::string_view value);
  void set(std::string_view name, Secret value);
  const Secret* find(std::string_view name) const;
  void remove(std::string_view name);
  const std::vector<Header>& entries() const { return entries_; }
  std::vector<Header> release() && { return std::move(entries_); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Header> entries_;
};

// Whether a header value may be sent: TAB and bytes 0x20 to 0xFF except 0x7F.
bool valid_header_value(std::string_view value);

struct FormField {
  std::string name;
  Secret value;  // forms carry passwords
};

struct RequestBody {
  struct Form {
    std::vector<FormField> fields;
  };  // multipart, in the order added
  struct Json {
    WipedString text;
  };  // compact, keys in byte order; wiped when released, as everything a request carries
  struct None {};
  std::variant<Form, Json, None> value = None{};
};

// The most a reply body may hold once unpacked, by what the reply carries: a longer one ends the
// exchange with DecodingFailed. The market list, the snapshots and the saved dashboard get ample
// room (a market takes about 165 bytes of the list: 32 MiB holds some 200,000); every other
// reply is a small record.
inline constexpr std::size_t kReplyLimit = std::size_t{1} << 20;
inline constexpr std::size_t kMarketDataReplyLimit = std::size_t{32} << 20;

struct Request {
  Url url;
  Method method = Method::Get;
  HeaderMap headers;
  RequestBody body;
  std::uint32_t redirect = 10;  // most redirects followed
  std::size_t reply_limit = kReplyLimit;

  // The default headers, no body, at most 10 redirects.
  static Request create(Method method, Url url);
  static Request get(Url url) { return create(Method::Get, std::move(url)); }
  static Request post(Url url) { return create(Method::Post, std::move(url)); }

  // Sets one header, replacing any earlier value of that name. A value the header rule refuses
  // is a fault of the program: it stops with "Not valid ASCII header".
  Request header(std::string_view name, std::string_view value) &&;
  Request header(std::string_view name, Secret value) &&;

  // The value as the JSON body (Content-Type is set when sending). A value that cannot be written
  // (text that is not UTF-8) gives EncodingFailed with the writer's message.
  std::expected<Request, RequestError> json(const nlohmann::json& value) &&;
  Request form(RequestBody::Form form) &&;

  // Origin = the web base of `addresses`, the client marker, and the session cookies of `token`.
  Request with_session(const environment::Addresses& addresses, const session::Token& token) &&;
  // with_session of the identity's token, then User-Agent = "<name>/<version>".
  Request with_identity(const environment::Addresses& addresses, const ClientIdentity& identity) &&;
  // The client marker only.
  Request with_custom_header() &&;
  // Room for a reply body of up to `bytes`, unpacked.
  Request with_reply_limit(std::size_t bytes) &&;
};

// A 2xx answer: status, every header, and the whole body (kept padded for in-place reading).
// Headers and body may carry the session (Set-Cookie) or other secrets: wiped when released.
struct Reply {
  long status = 0;
  std::vector<std::pair<std::string, WipedString>> headers;  // in arrival order, names as sent
  WipedString body;
  std::string body_error;  // set when the connection failed while the body was read
  std::string url;         // where the redirects ended: the address that gave this reply

  // The first value of a header, by case-insensitive name.
  const std::string* header(std::string_view name) const;
};

// The envelope of market-data payloads: {"result": T} or [T].
template <class T>
struct Response {
  T result;
};

// The server's explanation of a rejected request: {"error": text} or [text].
struct ErrorResponse {
  std::string error;

  struct Unreadable {};
  // A BadRequest body read as an ErrorResponse (or Unreadable); any other error handed back.
  static std::variant<ErrorResponse, Unreadable, RequestError> deserialize(RequestError error);
};

namespace request {

// The base followed directly by the path, parsed; InvalidUrl when it does not parse.
std::expected<Url, RequestError> join_url(std::string_view base, std::string_view path);
// The path under the API base or the web base of `addresses`.
std::expected<Url, RequestError> api_url(const environment::Addresses& addresses,
                                         std::string_view path);
std::expected<Url, RequestError> web_url(const environment::Addresses& addresses,
                                         std::string_view path);

// Sends the request; a 2xx reply, or the error. Cancelling the awaiting operation, or shutting
// down the context it is awaited on, abandons the exchange and closes its connection.
boost::asio::awaitable<std::expected<Reply, RequestError>> send(Request request);

// The whole body as one JSON value of type T; any failure is DecodingFailed.
template <class T>
std::expected<T, RequestError> read_json(const Reply& reply);

template <class T>
boost::asio::awaitable<std::expected<T, RequestError>> fetch_json(Request request);

// The message of a body that could not be read or decoded.
RequestError decoding_failed(std::string_view reader_message);
// The failure of a reply whose body the connection cut off (its body_error set).
RequestError body_cut_off(const Reply& reply);

}  // namespace request

template <class T>
struct json::Record<Response<T>> {
  static constexpr std::string_view name = "Response";
  static constexpr std::array fields = {json::field<&Response<T>::result>("result")};
};

template <>
struct json::Record<ErrorResponse> {
  static constexpr std::string_view name = "ErrorResponse";
  static constexpr std::array fields = {json::field<&ErrorResponse::error>("error")};
};

template <class T>
std::expected<T, RequestError> request::read_json(const Reply& reply) {
  if (!reply.body_error.empty()) return std::unexpected(body_cut_off(reply));
  auto value = json::read_in_place<T>(reply.body);
  if (!value) return std::unexpected(decoding_failed(value.error().message));
  return std::move(*value);
}

template <class T>
boost::asio::awaitable<std::expected<T, RequestError>> request::fetch_json(Request request) {
  auto sending = send(std::move(request));
  auto reply = co_await std::move(sending);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return read_json<T>(*reply);
}

}  // namespace data
