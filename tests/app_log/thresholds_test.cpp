// Which lines pass: the global maximum level first, then the target's threshold.

#include <gtest/gtest.h>

#include "app_log/thresholds.hpp"
#include "log_fixture.hpp"

namespace zo::app_log::testing {
namespace {

struct ThresholdCase {
  Level level;
  std::string_view target;
  bool written;
};

class ThresholdTest : public AppLogTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdTest, WritesOnlyLinesThatPassTheTargetsThreshold) {
  const ThresholdCase& line = GetParam();
  EXPECT_EQ(would_log(line.level, line.target), line.written);
  log(line.level, line.target, "message");
  EXPECT_EQ(log_text().find("] message\n") != std::string::npos, line.written);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ThresholdTest,
    ::testing::Values(ThresholdCase{Level::Info, "zevrin_ostrel_lib::device::client", true},
                      ThresholdCase{Level::Info, "zevrin_ostrel_lib", true},
                      ThresholdCase{Level::Info, "qvd_fido_core::fido::service", true},
                      ThresholdCase{Level::Info, "some_library", false},
                      ThresholdCase{Level::Warn, "some_library", true},
                      ThresholdCase{Level::Error, "some_library::deep::module", true},
                      ThresholdCase{Level::Debug, "zevrin_ostrel_lib", false},
                      ThresholdCase{Level::Trace, "qvd_fido_core::device::events", false},
                      // Only continues the letters of a listed name: not beneath it.
                      ThresholdCase{Level::Info, "zevrin_ostrel_libx", false},
                      ThresholdCase{Level::Info, "zevrin_ostrel_libx::commands", false},
                      ThresholdCase{Level::Warn, "zevrin_ostrel_libx", true},
                      ThresholdCase{Level::Info, "qvd_fido_core_extra", false},
                      // A listed name inside another target does not make it ours.
                      ThresholdCase{Level::Info, "webview::zevrin_ostrel_lib", false},
                      ThresholdCase{Level::Info, "", false}));

TEST(ThresholdsTest, GlobalMaximumStartsAtTheLeastSevereThreshold) {
  EXPECT_EQ(least_severe_threshold(), Threshold::Info);
}

// Only the core's targets go down to Debug; the rest keep their thresholds.
TEST(ThresholdsTest, TheCoreAtDebugLetsItsFramesThrough) {
  log_core_at_debug(true);
  const Threshold core_frames = threshold_for("qvd_fido_core::ctaphid");
  const Threshold application = threshold_for("zevrin_ostrel_lib::commands");
  const Threshold least_severe = least_severe_threshold();
  log_core_at_debug(false);
  EXPECT_EQ(core_frames, Threshold::Debug);
  EXPECT_EQ(application, Threshold::Info);
  EXPECT_EQ(least_severe, Threshold::Debug);
  EXPECT_EQ(threshold_for("qvd_fido_core::ctaphid"), Threshold::Info);
}

// Counts how often it is formatted, to show that a line that cannot pass is not formatted.
struct FormatCounter {
  int* count;
};

}  // namespace
}  // namespace zo::app_log::testing

template <>
struct fmt::formatter<zo::app_log::testing::FormatCounter> : fmt::formatter<std::string_view> {
  auto format(const zo::app_log::testing::FormatCounter& counter, fmt::format_context& context) const {
    ++*counter.count;
    return fmt::formatter<std::string_view>::format("counted", context);
  }
};

namespace zo::app_log::testing {
namespace {

TEST_F(AppLogTest, ArgumentsOfALineThatCannotPassAreNotFormatted) {
  int formatted = 0;
  const FormatCounter counter{&formatted};
  info("some_library", "{}", counter);
  EXPECT_EQ(formatted, 0);
  info(targets::device_client, "{}", counter);
  EXPECT_EQ(formatted, 1);
  set_logging_off();
  error(targets::device_client, "{}", counter);
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(log_text(), "[2024-03-05][07:08:09][INFO][zevrin_ostrel_lib::device::client] counted\n");
}

TEST_F(AppLogTest, NothingIsWrittenBeforeConfigureOrAfterReset) {
  reset();
  error(targets::application, "after reset");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
}

}  // namespace
}  // namespace zo::app_log::testing
