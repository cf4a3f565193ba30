#include "data/stream/access.hpp"

#include <openssl/crypto.h>

namespace stream {

boost::asio::awaitable<std::expected<AccessView, data::RequestError>> request_access(
    data::Url url) {
  auto sending = data::request::send(data::Request::get(std::move(url)));
  auto reply = co_await std::move(sending);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto access = data::request::read_json<AccessView>(*reply);
  // The body holds the grant in the clear; the view keeps it as secrets.
  OPENSSL_cleanse(reply->body.data(), reply->body.capacity());
  co_return access;
}

}  // namespace stream
