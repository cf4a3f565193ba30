/*
 * Looks up headers, query parameters and cookies in a request's stored strings and builds replies
 * with their content type set. The lookups return views into the HttpRequest, so a result must not
 * outlive the request or a change to its strings. Cookie lookup starts from header(), and
 * parameter lookup from query().
 */
#include "sim/http_types.hpp"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

bool equal_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  // The pair is bound by reference because the returned view points into it; a copy would leave
  // the view dangling.
  for (const auto& [key, value] : headers)
    if (equal_without_case(key, name)) return std::string_view(value);
  return std::nullopt;
}

std::string_view HttpRequest::path() const {
  std::string_view t = target;
  // Without a '?' find gives npos, and substr then keeps the whole target.
  return t.substr(0, t.find('?'));
}

std::string_view HttpRequest::query() const {
  std::string_view t = target;
  auto q = t.find('?');
  return q == std::string_view::npos ? std::string_view{} : t.substr(q + 1);
}

std::optional<std::string_view> HttpRequest::query_param(std::string_view name) const {
  std::string_view rest = query();
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    auto eq = pair.find('=');
    // In "a=1&b&c=x=y", b gives an empty value, c gives "x=y" and an absent name gives nullopt.
    // The first match wins.
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> HttpRequest::cookie(std::string_view name) const {
  auto text = header("Cookie");
  if (!text) return std::nullopt;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto semi = rest.find(';');
    std::string_view pair = trim(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    auto eq = pair.find('=');
    // Unlike a query parameter, a cookie part without '=' is skipped.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
  }
  return std::nullopt;
}

namespace {

HttpResponse typed(int status, std::string_view content_type, std::string body) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Content-Type", content_type);
  r.body = std::move(body);
  return r;
}

}  // namespace

HttpResponse HttpResponse::json(int status, std::string body) {
  return typed(status, "application/json", std::move(body));
}

HttpResponse HttpResponse::text(int status, std::string body) {
  return typed(status, "text/plain; charset=utf-8", std::move(body));
}

}  // namespace sim
