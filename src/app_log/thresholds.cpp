#include "app_log/thresholds.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "app_log/targets.hpp"

namespace zo::app_log {
namespace {

constexpr Threshold default_threshold = Threshold::Warn;

// Our own code logs what it did; libraries and the shell only their warnings and errors.
constexpr std::array<std::pair<std::string_view, Threshold>, 2> listed_thresholds{{
    {targets::application, Threshold::Info},
    {targets::core, Threshold::Info},
}};

std::atomic<bool> core_at_debug{false};

Threshold listed_threshold(std::string_view name, Threshold threshold) {
  return name == targets::core && core_at_debug.load() ? Threshold::Debug : threshold;
}

}  // namespace

Threshold threshold_for(std::string_view target) {
  for (;;) {
    for (const auto& [name, threshold] : listed_thresholds) {
      if (target == name) return listed_threshold(name, threshold);
    }
    const auto parent_end = target.rfind("::");
    if (parent_end == std::string_view::npos) return default_threshold;
    target = target.substr(0, parent_end);
  }
}

Threshold least_severe_threshold() {
  Threshold least_severe = default_threshold;
  for (const auto& [name, threshold] : listed_thresholds) {
    least_severe = std::max(least_severe, listed_threshold(name, threshold));
  }
  return least_severe;
}

void log_core_at_debug(bool on) { core_at_debug.store(on); }

}  // namespace zo::app_log
