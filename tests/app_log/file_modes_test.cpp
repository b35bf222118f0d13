// The log is its user's alone: the log folder and every folder above it that the log creates
// are 0700, app.log is 0600 from its first line and after each rotation, whatever the umask.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_log/app_file_sink.hpp"
#include "log_fixture.hpp"
#include "shell/commands_temp_folder.hpp"

namespace zo::app_log::testing {
namespace {

using commands::testing::permission_bits;

class LogFileModesTest : public AppLogTest {
 protected:
  void SetUp() override {
    AppLogTest::SetUp();
    reset();
    saved_mask_ = ::umask(0);
    ASSERT_TRUE(configure(data_folder() / "logs", clock_).ok());
  }
  void TearDown() override {
    ::umask(saved_mask_);
    AppLogTest::TearDown();
  }

  std::filesystem::path data_folder() const { return root_ / "share" / "com.example.app"; }

  mode_t saved_mask_ = 0;
};

TEST_F(LogFileModesTest, FoldersAre0700AndEveryLogFile0600) {
  info(targets::application, "first line");
  info(targets::application, "{}", std::string(log_size_limit, 'x'));  // moves the first file aside
  flush();

  EXPECT_EQ(permission_bits(root_ / "share"), 0700u);
  EXPECT_EQ(permission_bits(data_folder()), 0700u);
  EXPECT_EQ(permission_bits(data_folder() / "logs"), 0700u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data_folder() / "logs")) {
    EXPECT_EQ(permission_bits(entry.path()), 0600u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 2u) << "app.log and the rotated file";
}

}  // namespace
}  // namespace zo::app_log::testing
