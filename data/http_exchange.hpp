#pragma once
// One HTTP exchange (one hop, no redirects followed) on the shared transfer thread. Internal to
// the request core.
#include <curl/curl.h>

#include <boost/asio/awaitable.hpp>
#include <string>
#include <utility>
#include <vector>

#include "data/request.hpp"

namespace data::detail {

struct Exchange {
  std::string url;
  Method method = Method::Get;
  std::vector<Header> headers;
  RequestBody body;
  std::size_t reply_limit = 0;  // the most the reply body may hold, unpacked
};

struct Outcome {
  CURLcode code = CURLE_OK;
  std::string error_text;      // the transport's message when code is not OK
  bool head_complete = false;  // a final status and its headers arrived
  long status = 0;
  std::vector<std::pair<std::string, WipedString>> headers;
  WipedString body;
  bool body_read = false;  // the exchange ran to its end with the body read
  // Why the body was refused and the exchange ended: it passed the reply limit, unpacked to far
  // more than came over the wire, or was encoded in a way the request did not offer.
  std::string body_refused;
};

// Runs the exchange; cancelling the awaiting operation aborts it and closes its connection. So
// does the shutdown of the execution context it is awaited on: the outcome is then dropped, never
// posted to that context.
boost::asio::awaitable<Outcome> perform(Exchange exchange);

}  // namespace data::detail
