#pragma once
// The signed-in screen's effects for tests: a manual clock, and the links it opens recorded
// instead of opened.
#include <chrono>
#include <string>
#include <vector>

#include "src/screen/dashboard/screen.hpp"

namespace dashboard::testing {

class RecordingEffects final : public DashboardEffects {
 public:
  ui::Instant clock = ui::Instant{} + std::chrono::seconds(1000);
  std::vector<std::string> opened;
  data::environment::Addresses where;

  const data::environment::Addresses& addresses() const override { return where; }
  ui::Instant now() override { return clock; }
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  void return_free_memory() override { ++memory_returned; }
  int memory_returned = 0;
};

}  // namespace dashboard::testing
