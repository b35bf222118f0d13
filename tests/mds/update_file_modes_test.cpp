// The metadata files are their user's alone: the first update creates the data folder (and the
// "data" folder above it) 0700 and mds.json and mds.jwt 0600, whatever the umask.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "mds/update.hpp"
#include "store_test_service.hpp"
#include "verify_test_pki.hpp"

namespace zo::mds::testing {
namespace {

using commands::testing::permission_bits;

TEST(UpdateFileModes, FoldersAre0700AndFiles0600) {
  TestService test;
  test.now = kNow;
  test.verify = [](std::string_view blob, std::chrono::system_clock::time_point now) {
    return verify_mds_blob(blob, std::chrono::floor<std::chrono::seconds>(now), test_pki().trust());
  };
  const std::string blob = test_pki().es256_blob(
      R"({"legalHeader":"Legal","no":1,"nextUpdate":"2025-07-01","entries":[]})");
  test.download = [&blob]() -> qvd::Result<std::string> { return blob; };
  const mode_t saved_mask = ::umask(0);

  const auto result = update_mds_metadata(test.service());

  ::umask(saved_mask);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(permission_bits(test.data_folder().parent_path()), 0700u);
  EXPECT_EQ(permission_bits(test.data_folder()), 0700u);
  EXPECT_EQ(permission_bits(test.cache_file()), 0600u);
  EXPECT_EQ(permission_bits(test.blob_file()), 0600u);
}

}  // namespace
}  // namespace zo::mds::testing
