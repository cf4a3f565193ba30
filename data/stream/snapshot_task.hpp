#pragma once
// REST snapshots for wanted data the stream has not delivered yet: one fetch per pair, all at
// once, each result sent through the command channel as it completes (waiting for room). A fetch
// that failed for any reason but a refused session is sent and then made again after a wait that
// doubles each time, for as long as the pair is wanted, so a passing fault of the service heals by
// itself. The fetches share nothing with the client but the channel, so each runs on a strand of
// its own, and reading a large reply never holds up the stream. They end with the client: a fetch
// still running then is abandoned and its connection closed, so no request of a signed-out
// session lives on.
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
  // The fetches go to `addresses.api_base`; their waits after a failure follow `timing`.
  SnapshotTasks(boost::asio::any_io_executor executor, data::environment::Addresses addresses,
                CommandSender sender, const Timing& timing);
  ~SnapshotTasks();
  SnapshotTasks(const SnapshotTasks&) = delete;
  SnapshotTasks& operator=(const SnapshotTasks&) = delete;

  // One fetch per pair, replacing one of the same pair still running or waiting; nothing once
  // stopped. Safe from any thread.
  void start(const data::ClientIdentity& identity, const std::vector<TopicPair>& pairs);
  // Abandons the fetches of pairs no longer wanted. Safe from any thread.
  void drop(const std::vector<TopicPair>& pairs);
  // Abandons every fetch still running and refuses new ones. Safe from any thread.
  void stop();

 private:
  struct Running;
  boost::asio::any_io_executor executor_;
  data::environment::Addresses addresses_;
  CommandSender sender_;
  Timing timing_;
  std::shared_ptr<Running> running_;
};

}  // namespace stream
