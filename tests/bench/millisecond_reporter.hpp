#pragma once
// A console reporter that also keeps each benchmark's real time per iteration, in
// milliseconds, so that a benchmark program can print its figures once more after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MillisecondReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        milliseconds_[run.benchmark_name()] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      }
    }
  }

  // By benchmark name.
  const std::map<std::string, double>& milliseconds() const { return milliseconds_; }

 private:
  std::map<std::string, double> milliseconds_;
};
