#include "data/request.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "data/environment.hpp"
#include "data/http_exchange.hpp"
#include "data/identity.hpp"
#include "data/stop.hpp"
#include "data/vector_registers.hpp"

// g++ 12 pairs asio's coroutine-frame allocation with the wrong deallocation when it inlines a
// co_spawn of an awaitable; the pairing is right (asio's own operator new and delete).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace data {
namespace asio = boost::asio;
namespace urls = boost::urls;

namespace {

// Deep enough for the frames that build a cookie or a login header.
constexpr std::size_t kBuilderStack = std::size_t{32} * 1024;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

// ---- headers

bool valid_header_value(std::string_view value) {
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') continue;
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void HeaderMap::set(std::string_view name, std::string_view value) { set(name, Secret(value)); }

void HeaderMap::set(std::string_view name, Secret value) {
  remove(name);
  entries_.push_back(Header{std::string(name), std::move(value)});
}

const Secret* HeaderMap::find(std::string_view name) const {
  for (const Header& h : entries_)
    if (iequals(h.name, name)) return &h.value;
  return nullptr;
}

void HeaderMap::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Header& h) { return iequals(h.name, name); });
}

const std::string* Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (iequals(key, name)) return &value;
  return nullptr;
}

// ---- building

Request Request::create(Method method, Url url) {
  Request request;
  request.url = std::move(url);
  request.method = method;
  request.headers = environment::default_headers();
  return request;
}

Request Request::header(std::string_view name, std::string_view value) && {
  if (!valid_header_value(value)) stop_program("Not valid ASCII header");
  headers.set(name, value);
  return std::move(*this);
}

Request Request::header(std::string_view name, Secret value) && {
  if (!valid_header_value(value.expose())) stop_program("Not valid ASCII header");
  headers.set(name, std::move(value));
  // Building the secret left pieces of it in registers and returned frames of this thread.
  scrub_thread_traces<kBuilderStack>();
  return std::move(*this);
}

std::expected<Request, RequestError> Request::json(const nlohmann::json& value) && {
  try {
    // Compact, object members in byte order of their keys (the default object keeps them so),
    // non-finite numbers as null.
    body.value = RequestBody::Json{WipedString(value.dump())};
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(RequestError{RequestError::EncodingFailed{e.what()}});
  }
  return std::move(*this);
}

Request Request::form(RequestBody::Form fields) && {
  body.value = std::move(fields);
  return std::move(*this);
}

Request Request::with_session(const environment::Addresses& addresses,
                              const session::Token& token) && {
  headers.set("Origin", addresses.web_base);
  headers.set(environment::kMarkerHeader, environment::kMarkerValue);
  Secret cookie = session::token::session_cookie_header(token);
  if (valid_header_value(cookie.expose())) {
    headers.set("Cookie", std::move(cookie));
  } else {
    // Sessions are checked where they enter the program; one that slips through is not sent
    // (the service then refuses the request) rather than stopping the program.
    headers.remove("Cookie");
    std::fputs("session cookie holds bytes a header cannot carry; not sent\n", stderr);
  }
  scrub_thread_traces<kBuilderStack>();
  return std::move(*this);
}

Request Request::with_identity(const environment::Addresses& addresses,
                               const ClientIdentity& identity) && {
  Request request = std::move(*this).with_session(addresses, identity.token);
  std::string agent = identity.name + "/" + identity.version;
  return std::move(request).header("User-Agent", agent);
}

Request Request::with_custom_header() && {
  headers.set(environment::kMarkerHeader, environment::kMarkerValue);
  return std::move(*this);
}

Request Request::with_reply_limit(std::size_t bytes) && {
  reply_limit = bytes;
  return std::move(*this);
}

// ---- errors

std::variant<ErrorResponse, ErrorResponse::Unreadable, RequestError> ErrorResponse::deserialize(
    RequestError error) {
  auto* bad = error.get<RequestError::BadStatus>();
  if (!bad || bad->status != ErrorStatus::BadRequest) return error;
  const std::string empty;
  auto parsed = json::read<ErrorResponse>(bad->response ? *bad->response : empty);
  if (!parsed) return Unreadable{};
  return std::move(*parsed);
}

namespace request {

RequestError decoding_failed(std::string_view reader_message) {
  return RequestError{
      RequestError::DecodingFailed{"error decoding response body: " + std::string(reader_message)}};
}

RequestError body_cut_off(const Reply& reply) {
  RequestError error = decoding_failed(reply.body_error);
  std::get<RequestError::DecodingFailed>(error.value).cut_off = true;
  return error;
}

// ---- URLs

namespace {

// Checks the parser leaves to us: the port after the host must be digits up to 65535 (or empty,
// meaning the default), and a path after a host must begin with "/".
bool well_formed(const urls::url_view& url) {
  if (!url.has_authority()) return true;
  if (!url.encoded_path().empty() && !url.encoded_path().starts_with('/')) return false;
  std::string_view authority = url.encoded_authority();
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    authority.remove_prefix(close + 1);
  }
  auto colon = authority.find(':');
  if (colon == std::string_view::npos) return true;
  std::string_view port = authority.substr(colon + 1);
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

}  // namespace

std::expected<Url, RequestError> join_url(std::string_view base, std::string_view path) {
  std::string text;
  text.reserve(base.size() + path.size());
  text.append(base).append(path);
  auto parsed = urls::parse_absolute_uri(text);
  if (!parsed || !well_formed(*parsed))
    return std::unexpected(RequestError{RequestError::InvalidUrl{}});
  return Url{std::move(text)};
}

std::expected<Url, RequestError> api_url(const environment::Addresses& addresses,
                                         std::string_view path) {
  return join_url(addresses.api_base, path);
}

std::expected<Url, RequestError> web_url(const environment::Addresses& addresses,
                                         std::string_view path) {
  return join_url(addresses.web_base, path);
}

// ---- sending

namespace {

RequestError from_transport(CURLcode code) {
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
      return RequestError{RequestError::Redirect{}};
    case CURLE_OPERATION_TIMEDOUT:
      return RequestError{RequestError::Timeout{}};
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_FAILED_INIT:
      return RequestError{RequestError::InvalidRequest{}};
    default:
      return RequestError{RequestError::NetworkUnreachable{}};
  }
}

std::uint16_t effective_port(const urls::url_view& url) {
  if (url.has_port()) return url.port_number();
  return url.scheme_id() == urls::scheme::https ? 443 : 80;
}

bool same_origin(const urls::url_view& a, const urls::url_view& b) {
  return iequals(a.scheme(), b.scheme()) && iequals(a.encoded_host(), b.encoded_host()) &&
         effective_port(a) == effective_port(b);
}

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Values shorter than this are left alone: masking them would garble every word they occur in.
constexpr std::size_t kShortestMasked = 4;

// The request's cookie values and form fields (sessions, passwords, codes) overwritten wherever
// an error reply's body repeats them: the body goes into error texts and logs, and nothing stops
// a service from echoing what it was sent.
void mask_sent_secrets(std::string& body, const detail::Exchange& exchange) {
  auto mask = [&](std::string_view value) {
    if (value.size() < kShortestMasked) return;
    for (auto at = body.find(value); at != std::string::npos;
         at = body.find(value, at + value.size()))
      body.replace(at, value.size(), value.size(), '*');
  };
  for (const Header& header : exchange.headers) {
    if (!iequals(header.name, "Cookie")) continue;
    std::string_view pairs = header.value.expose();
    while (!pairs.empty()) {
      const std::size_t end = std::min(pairs.find(';'), pairs.size());
      const std::string_view pair = pairs.substr(0, end);
      pairs.remove_prefix(std::min(end + 1, pairs.size()));
      if (auto equals = pair.find('='); equals != std::string_view::npos)
        mask(pair.substr(equals + 1));
    }
  }
  if (const auto* form = std::get_if<RequestBody::Form>(&exchange.body.value))
    for (const FormField& field : form->fields) mask(field.value.expose());
}

}  // namespace

asio::awaitable<std::expected<Reply, RequestError>> send(Request request) {
  detail::Exchange exchange;
  exchange.url = request.url.text;
  exchange.method = request.method;
  exchange.headers = std::move(request.headers).release();
  exchange.body = std::move(request.body);
  exchange.reply_limit = request.reply_limit;

  for (std::uint32_t hops = 0;; ++hops) {
    auto url = urls::parse_absolute_uri(exchange.url);
    if (!url || !url->has_authority() || url->encoded_host().empty())
      co_return std::unexpected(RequestError{RequestError::InvalidRequest{}});
    if (url->scheme_id() != urls::scheme::http && url->scheme_id() != urls::scheme::https)
      co_return std::unexpected(RequestError{RequestError::InvalidRequest{}});

    auto performing = detail::perform(exchange);
    // The exchange's copy of the headers and body passed through this thread.
    scrub_thread_traces<kBuilderStack>();
    detail::Outcome outcome = co_await std::move(performing);

    if (!outcome.head_complete) co_return std::unexpected(from_transport(outcome.code));
    if (!outcome.body_refused.empty())
      co_return std::unexpected(decoding_failed(outcome.body_refused));
    long status = outcome.status;

    if (status >= 200 && status < 300) {
      Reply reply{status, std::move(outcome.headers), std::move(outcome.body), {}, exchange.url};
      if (outcome.code != CURLE_OK) reply.body_error = outcome.error_text;
      // The body grew with room for the padding, so this moves nothing.
      json::reserve_padding(reply.body);
      co_return reply;
    }
    if (status == 400 || status == 403) {
      if (outcome.code != CURLE_OK) co_return std::unexpected(from_transport(outcome.code));
      auto kind = status == 400 ? ErrorStatus::BadRequest : ErrorStatus::Forbidden;
      mask_sent_secrets(outcome.body, exchange);
      co_return std::unexpected(RequestError{RequestError::BadStatus{
          kind, std::make_shared<const std::string>(std::move(outcome.body))}});
    }
    if (status < 300 || status >= 400)
      co_return std::unexpected(RequestError{RequestError::Unknown{
          "unexpected status", static_cast<std::uint16_t>(std::clamp(status, 0L, 999L))}});

    // A redirect: follow it while hops remain, to a place that does not lower the security.
    const std::string* location = nullptr;
    for (const auto& [name, value] : outcome.headers)
      if (iequals(name, "Location")) location = &value;
    if (!is_followed_redirect(status) || !location || hops + 1 > request.redirect)
      co_return std::unexpected(RequestError{RequestError::Redirect{}});
    auto reference = urls::parse_uri_reference(*location);
    if (!reference) co_return std::unexpected(RequestError{RequestError::Redirect{}});
    urls::url next;
    if (!urls::resolve(*url, *reference, next))
      co_return std::unexpected(RequestError{RequestError::Redirect{}});
    next.remove_fragment();
    if (url->scheme_id() == urls::scheme::https && next.scheme_id() != urls::scheme::https)
      co_return std::unexpected(RequestError{RequestError::Redirect{}});
    const bool has_body = !std::holds_alternative<RequestBody::None>(exchange.body.value);
    bool as_get =
        status == 303 || ((status == 301 || status == 302) && exchange.method == Method::Post);
    if (!same_origin(*url, next)) {
      // The session, and whatever the body carries (a password, a code), go only to the place
      // they were meant for. A 307 or 308 asks for the body to be sent on as it is: refused.
      if (has_body && (status == 307 || status == 308))
        co_return std::unexpected(RequestError{RequestError::Redirect{}});
      std::erase_if(exchange.headers, [](const Header& h) {
        return iequals(h.name, "Cookie") || iequals(h.name, "Origin") ||
               iequals(h.name, environment::kMarkerHeader) || iequals(h.name, "Authorization");
      });
      as_get = as_get || status == 301 || status == 302;
    }
    if (as_get) {
      exchange.method = Method::Get;
      exchange.body.value = RequestBody::None{};
      std::erase_if(exchange.headers,
                    [](const Header& h) { return iequals(h.name, "Content-Type"); });
    }
    exchange.url = std::string(next.buffer());
  }
}

}  // namespace request
}  // namespace data
