#pragma once
// REST snapshots for wanted data the stream has not delivered yet: one fetch per pair, all at
// once, each result sent through the command channel as it completes (waiting for room). The
// fetches share nothing with the client but the channel, so each runs on a strand of its own, and
// reading a large reply never holds up the stream. They end with the client: a fetch still
// running then is abandoned and its connection closed, so no request of a signed-out session
// lives on.
#include <boost/asio/any_io_executor.hpp>
#include <memory>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/stream/client.hpp"
#include "data/stream/topic.hpp"

namespace stream {

class SnapshotTasks {
 public:
  // The fetches go to `addresses.api_base`.
  SnapshotTasks(boost::asio::any_io_executor executor, data::environment::Addresses addresses,
                CommandSender sender);
  ~SnapshotTasks();
  SnapshotTasks(const SnapshotTasks&) = delete;
  SnapshotTasks& operator=(const SnapshotTasks&) = delete;

  // One fetch per pair; nothing once stopped. Safe from any thread.
  void start(const data::ClientIdentity& identity, const std::vector<TopicPair>& pairs);
  // Abandons every fetch still running and refuses new ones. Safe from any thread.
  void stop();

 private:
  struct Running;
  boost::asio::any_io_executor executor_;
  data::environment::Addresses addresses_;
  CommandSender sender_;
  std::shared_ptr<Running> running_;
};

}  // namespace stream
