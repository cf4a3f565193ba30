#pragma once
// The stream access grant: the web service hands out a token, a nonce and an access list that the
// authentication message carries. The request carries the default headers only: the grant, not
// the session, is what authorises the stream.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <string>
#include <vector>

#include "data/json.hpp"
#include "data/request.hpp"
#include "data/secret.hpp"

namespace stream {

struct AccessView {
  data::Secret token;
  data::Secret nonce;
  std::vector<std::string> access_list;
};

// GET of `url`; the reply read as an AccessView. A reply that does not read is DecodingFailed
// with the reader's message.
boost::asio::awaitable<std::expected<AccessView, data::RequestError>> request_access(data::Url url);

}  // namespace stream

template <>
struct data::json::Record<stream::AccessView> {
  static constexpr std::string_view name = "AccessView";
  static constexpr std::array fields = {
      json::field<&stream::AccessView::token>("token"),
      json::field<&stream::AccessView::nonce>("nonce"),
      json::field<&stream::AccessView::access_list>("accessList")};
};
