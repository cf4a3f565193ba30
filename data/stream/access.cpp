#include "data/stream/access.hpp"

namespace stream {

boost::asio::awaitable<std::expected<AccessView, data::RequestError>> request_access(data::Url url) {
  // Made before awaiting: g++ 12 mishandles temporaries inside co_await.
  auto fetching = data::request::fetch_json<AccessView>(data::Request::get(std::move(url)));
  co_return co_await std::move(fetching);
}

}  // namespace stream
