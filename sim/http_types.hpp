// Requests and replies as plain values, so the endpoints know nothing of the HTTP library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First header of that name, compared without case.
  std::optional<std::string_view> header(std::string_view name) const;
  std::string_view path() const;
  std::string_view query() const;
  // Value of a query parameter (undecoded; the service's parameters need no decoding).
  std::optional<std::string_view> query_param(std::string_view name) const;
  // Value of a cookie of the Cookie header.
  std::optional<std::string_view> cookie(std::string_view name) const;
};

// How a reply is delivered; the fault switches pick anything but Normal.
enum class Delivery { Normal, Stall, DropAfterHead, DropMidBody };

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delay_ms = 0;
  Delivery delivery = Delivery::Normal;
  bool chunked = false;  // sent in chunks, its size not declared

  static HttpResponse json(int status, std::string body);
  static HttpResponse text(int status, std::string body);
};

}  // namespace sim
