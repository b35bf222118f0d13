// A save to a place the user chose never follows a link someone planted at that name: in a
// sticky shared folder another user can leave a link where the user is about to save, and
// writing through it would overwrite whatever the link leads to. The new file takes the
// link's name instead; what the link led to stays as it was.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/chosen_file.hpp"
#include "commands_temp_folder.hpp"
#include "platform/user_file_grants.hpp"

namespace zo::commands {
namespace {

using testing::read_bytes;
using testing::TemporaryFolder;
using testing::write_bytes;

struct PlantedLinkCase {
  std::string name;
  std::string victim;  // where the link leads, under the test's folder
  bool victim_exists;
};

void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.name; }

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLinkCase> {};

TEST_P(PlantedLinkTest, TheLinkIsReplacedAndItsTargetUntouched) {
  const PlantedLinkCase& c = GetParam();
  TemporaryFolder folder;
  const auto shared = folder.path() / "shared";
  std::filesystem::create_directories(shared);
  std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(01777));
  const auto victim = folder.path() / c.victim;
  if (c.victim_exists) write_bytes(victim, "precious");
  const auto chosen = shared / "backup.zobk";
  std::filesystem::create_symlink(victim, chosen);

  platform::UserFileGrants grants;
  grants.allow_writing(chosen.string());
  auto claim = ChosenFile::claim(grants, chosen.string());
  ASSERT_TRUE(std::holds_alternative<ChosenFile>(claim));
  const std::string saved = "saved bytes";
  const std::vector<std::uint8_t> bytes(saved.begin(), saved.end());
  const qvd::Result<void> written = std::get<ChosenFile>(claim).write(bytes);

  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(chosen)));
  EXPECT_EQ(read_bytes(chosen), saved);
  EXPECT_EQ(testing::permission_bits(chosen), 0600u);
  if (c.victim_exists) {
    EXPECT_EQ(read_bytes(victim), "precious");
  } else {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(victim)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharedFolder, PlantedLinkTest,
    ::testing::Values(PlantedLinkCase{"link_to_a_file_beside_it", "shared/victim.txt", true},
                      PlantedLinkCase{"link_to_a_file_elsewhere", "home/.bashrc", true},
                      PlantedLinkCase{"link_to_a_missing_file", "home/not-yet.txt", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zo::commands
