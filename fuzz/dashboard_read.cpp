// Any text read as a saved dashboard, a single pane configuration or the local settings file
// gives a value or an error. Whatever reads is written back, and what is written reads again to
// the same text: the writer never produces what the reader refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/dashboard/dashboard.hpp"
#include "data/dashboard/local.hpp"

// g++ also traces floating-point comparisons, which the engine has no hooks for; these stand in
// (weak, so a driver that provides them wins).
extern "C" __attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float,
                                                                                       float) {}
extern "C" __attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double,
                                                                                       double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto dashboard = dashboard::Dashboard::deserialize(text); dashboard && *dashboard) {
    std::string written = (*dashboard)->serialize().dump();
    auto again = dashboard::Dashboard::deserialize(written);
    if (!again || !*again || (*again)->serialize().dump() != written) std::abort();
  }

  if (auto module = dashboard::Module::deserialize(text)) {
    std::string written = module->serialize().dump();
    auto again = dashboard::Module::deserialize(written);
    if (!again || again->serialize().dump() != written) std::abort();
  }

  if (auto local = dashboard::Local::parse(text)) {
    if (dashboard::Local::parse(local->to_json()) != local) std::abort();
  }
  return 0;
}
