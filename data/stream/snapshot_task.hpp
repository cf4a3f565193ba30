#pragma once
// REST snapshots for wanted data the stream has not delivered yet: one fetch per pair, all at
// once, each result sent through the command channel as it completes (waiting for room). A fetch
// whose send fails (the client is gone) ends there. The fetches share nothing but the channel, so
// they run on the plain executor, and reading a large reply never holds up the stream.
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "data/identity.hpp"
#include "data/stream/client.hpp"
#include "data/stream/topic.hpp"

namespace stream {

void start_snapshots(boost::asio::any_io_executor executor, const data::ClientIdentity& identity,
                     const std::vector<TopicPair>& pairs, const CommandSender& sender);

}  // namespace stream
