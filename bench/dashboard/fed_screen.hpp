#pragma once
// The dashboard screen as the benchmarks of the 30-pane board find it: loaded, fed by the local
// service's markets as the client decodes them (tests/support/recorded_stream.hpp) at the top
// update rate, and drawn for three seconds of batches so that every pane's caches are warm. No
// stream client here: the screen offers its subscription set again with every batch, a little
// more work than the program does.
#include <functional>
#include <memory>
#include <vector>

#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/recording_effects.hpp"
#include "tests/support/recorded_stream.hpp"

namespace bench {

class FedScreen {
 public:
  static constexpr int kBatchesPerSecond = dashboard::Dashboard::kMaxUpdateRate;
  using M = dashboard::DashboardMessage;

  // The screen loaded with `saved` (at the top update rate) and the stream's market list, which
  // `listing` may grow; then the markets' snapshots.
  explicit FedScreen(dashboard::Dashboard saved,
                     const std::function<data::Catalogue(data::Catalogue)>& listing = {});

  // Three seconds of batches, each followed by `frame` (the caller's view and drawing).
  void warm(const std::function<void()>& frame);

  std::vector<data::MarketUpdate> next_batch() { return stream_.next_batch(); }
  void apply(std::vector<data::MarketUpdate> batch);
  void send(M message) { screen_.update(identity_, std::move(message)); }

  dashboard::DashboardScreen& screen() { return screen_; }
  const dashboard::DashboardScreen& screen() const { return screen_; }
  const visualization::ThemeHandle& theme() const { return theme_; }

 private:
  fixture::RecordedStream stream_;
  visualization::ThemeHandle theme_;
  data::ClientIdentity identity_;
  std::shared_ptr<dashboard::testing::RecordingEffects> effects_ =
      std::make_shared<dashboard::testing::RecordingEffects>();
  dashboard::DashboardScreen screen_{effects_};
};

}  // namespace bench
