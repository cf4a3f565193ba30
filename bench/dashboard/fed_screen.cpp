/*
 * Drives a dashboard screen by messages alone: one loads it, then snapshots and later batches both
 * go through `apply` as stream updates.
 */
#include "bench/dashboard/fed_screen.hpp"

#include "bench/dashboard/thirty_pane_board.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace bench {

FedScreen::FedScreen(dashboard::Dashboard saved,
                     const std::function<data::Catalogue(data::Catalogue)>& listing)
    : stream_(kBoardMarkets, kBatchesPerSecond), theme_(fixture::default_theme()) {
  saved.update_rate = kBatchesPerSecond;
  data::Catalogue catalogue = stream_.catalogue();
  // Calling an empty std::function throws, so the default `listing` is skipped and the catalogue
  // stays as it is.
  if (listing) catalogue = listing(std::move(catalogue));
  send(M{M::Loaded{dashboard::LoadedDashboard{nullptr, std::move(catalogue), std::move(saved),
                                              effects_->clock}}});
  // Sent after the load, so the snapshots reach a screen already given its boards and catalogue.
  apply(stream_.snapshots());
}

void FedScreen::warm(const std::function<void()>& frame) {
  for (int i = 0; i < 3 * kBatchesPerSecond; ++i) {
    apply(stream_.next_batch());
    frame();
  }
}

void FedScreen::apply(std::vector<data::MarketUpdate> batch) {
  send(M{M::Stream{stream::StreamEvent{stream::StreamEvent::Updates{std::move(batch)}}}});
}

}  // namespace bench
