#pragma once
// Benchmarks that each have a CPU-time budget, printed at the end of the run against the budget
// and as a ratio to a baseline measured in the same run (CPU time, so that other work on the
// machine does not skew the ratios).
#include <benchmark/benchmark.h>

#include <map>
#include <span>
#include <string>
#include <vector>

namespace bench {

struct Budgeted {
  const char* name;
  void (*run)(benchmark::State&);
  double budget_us;  // 0: measured, no budget
};

// Collects each run's CPU time by its full name, in the runs' unit.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  std::map<std::string, double> times;
};

// Registers each benchmark in microseconds, in the given order.
void register_budgeted(std::span<const Budgeted> entries);

// Prints every entry but the baseline (the first) against its budget and as a ratio to the
// baseline; `baseline` names it in the heading.
void print_against_budgets(const RatioReporter& reporter, std::span<const Budgeted> entries,
                           const char* baseline);

}  // namespace bench
