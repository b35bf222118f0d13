// The program's folders are its user's alone: created 0700 whatever the umask, and the ones
// earlier versions left open (0755) are closed at start, but only the program's own, only real
// folders of this user, and never a folder a link leads to.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "commands_temp_folder.hpp"
#include "platform/app_folders.hpp"
#include "support/private_files.hpp"

namespace zo::platform {
namespace {

using commands::testing::permission_bits;
using commands::testing::read_bytes;
using commands::testing::TemporaryFolder;
using commands::testing::write_bytes;

// Runs `action` under a umask that would leave everything open to everyone.
template <class Action>
void with_open_umask(Action action) {
  const mode_t saved = ::umask(0);
  action();
  ::umask(saved);
}

TEST(PrivateFolders, EveryMissingFolderIsCreated0700AndExistingOnesAreLeftAlone) {
  TemporaryFolder root;
  std::filesystem::create_directory(root.path() / "share");
  std::filesystem::permissions(root.path() / "share", std::filesystem::perms(0755));
  const auto logs = root.path() / "share" / "com.example.app" / "logs";

  std::error_code error;
  with_open_umask([&] { error = support::create_private_folders(logs); });

  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(permission_bits(root.path() / "share"), 0755u);
  EXPECT_EQ(permission_bits(root.path() / "share" / "com.example.app"), 0700u);
  EXPECT_EQ(permission_bits(logs), 0700u);
  EXPECT_FALSE(support::create_private_folders(logs)) << "an existing folder is no failure";
}

TEST(PrivateFolders, AFileInTheWayIsTheSystemsError) {
  TemporaryFolder root;
  write_bytes(root.path() / "data", "not a folder");

  const std::error_code error = support::create_private_folders(root.path() / "data" / "logs");

  EXPECT_EQ(error.message(), "Not a directory");
  EXPECT_EQ(read_bytes(root.path() / "data"), "not a folder");
}

struct RestrictCase {
  std::string name;
  std::optional<mode_t> data_mode;  // nothing: the data folder is missing
  std::optional<mode_t> expected;   // nothing: still missing
};

class RestrictAppFolders : public ::testing::TestWithParam<RestrictCase> {};

TEST_P(RestrictAppFolders, TakesGroupAndOthersAccessAwayAndKeepsTheUsersOwn) {
  const RestrictCase& c = GetParam();
  TemporaryFolder root;
  const AppFolders folders{.data = root.path() / "data" / "app",
                           .config = root.path() / "config" / "app",
                           .cache = root.path() / "cache" / "app",
                           .log = root.path() / "data" / "app" / "logs"};
  std::filesystem::create_directories(root.path() / "data");
  std::filesystem::permissions(root.path() / "data", std::filesystem::perms(0755));
  if (c.data_mode) {
    write_bytes(folders.data / "mds.json", "{}");
    std::filesystem::permissions(folders.data / "mds.json", std::filesystem::perms(0644));
    std::filesystem::permissions(folders.data, std::filesystem::perms(*c.data_mode));
  }

  restrict_app_folders(folders);

  if (c.expected) {
    EXPECT_EQ(permission_bits(folders.data), *c.expected);
    std::filesystem::permissions(folders.data, std::filesystem::perms(0700));
    EXPECT_EQ(permission_bits(folders.data / "mds.json"), 0644u) << "files are not touched";
  } else {
    EXPECT_FALSE(std::filesystem::exists(folders.data)) << "nothing is created";
  }
  EXPECT_EQ(permission_bits(root.path() / "data"), 0755u) << "the XDG folder above is not the program's";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RestrictAppFolders,
    ::testing::Values(RestrictCase{"EarlierVersionsFolder", 0755, 0700}, RestrictCase{"GroupWritable", 0775, 0700},
                      RestrictCase{"SharedWithAGroup", 0750, 0700}, RestrictCase{"AlreadyPrivate", 0700, 0700},
                      RestrictCase{"UsersOwnBitsKept", 0555, 0500}, RestrictCase{"Missing", std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// WebKit makes the folders it writes into with modes of its own; they are made 0700 first.
TEST(WebViewFolders, AreMade0700BeforeWebKitCouldMakeThem) {
  TemporaryFolder root;
  const AppFolders folders{.data = root.path() / "data" / "app",
                           .config = root.path() / "config" / "app",
                           .cache = root.path() / "cache" / "app",
                           .log = root.path() / "data" / "app" / "logs"};

  with_open_umask([&] { create_web_view_folders(folders); });

  for (const auto& folder : {folders.data, web_storage_folder(folders), folders.cache}) {
    EXPECT_EQ(permission_bits(folder), 0700u) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(folders.config)) << "only the folders WebKit writes into";
}

TEST(RestrictAppFoldersThroughLinks, AFolderALinkLeadsToIsLeftAsTheUserMadeIt) {
  TemporaryFolder root;
  const auto shared = root.path() / "synced";
  std::filesystem::create_directory(shared);
  std::filesystem::permissions(shared, std::filesystem::perms(0755));
  const AppFolders folders{.data = root.path() / "app",
                           .config = root.path() / "config",
                           .cache = root.path() / "cache",
                           .log = root.path() / "app" / "logs"};
  std::filesystem::create_directory_symlink(shared, folders.data);
  std::filesystem::create_directory(shared / "logs");
  std::filesystem::permissions(shared / "logs", std::filesystem::perms(0755));

  restrict_app_folders(folders);

  EXPECT_EQ(permission_bits(shared), 0755u);
  EXPECT_EQ(permission_bits(shared / "logs"), 0700u) << "a real folder of the program's, reached through the user's link";
}

}  // namespace
}  // namespace zo::platform
