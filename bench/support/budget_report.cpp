/*
 * Records CPU times as the console reporter prints its runs, then sets them against budgets in a
 * table. Both sides meet by name, so the entries have to be registered and run before the table is
 * printed.
 */
#include "bench/support/budget_report.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs)
    if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
  ConsoleReporter::ReportRuns(runs);
}

void register_budgeted(std::span<const Budgeted> entries) {
  for (const Budgeted& e : entries)
    benchmark::RegisterBenchmark(e.name, e.run)->Unit(benchmark::kMicrosecond);
}

void print_against_budgets(const RatioReporter& reporter, std::span<const Budgeted> entries,
                           const char* baseline) {
  if (entries.empty()) return;
  // The first entry is the baseline; without a recorded time for it, base stays 0 and ratios print
  // as 0.0.
  const auto found = reporter.times.find(entries.front().name);
  const double base = found == reporter.times.end() ? 0 : found->second;
  int width = 0;
  for (const Budgeted& e : entries) width = std::max(width, static_cast<int>(std::strlen(e.name)));
  std::printf("\nCPU time against the budget, and as a ratio to the %s:\n", baseline);
  for (const Budgeted& e : entries) {
    auto it = reporter.times.find(e.name);
    if (it == reporter.times.end() || &e == &entries.front()) continue;
    // A budget of 0 leaves the verdict blank, and a time equal to its budget still counts as ok.
    const char* verdict = e.budget_us == 0 ? "    " : it->second <= e.budget_us ? "ok  " : "OVER";
    std::printf("  %-*s %8.1f us (budget %6g us) %s  ratio %.1f\n", width + 4, e.name, it->second,
                e.budget_us, verdict, base > 0 ? it->second / base : 0.0);
  }
}

}  // namespace bench
