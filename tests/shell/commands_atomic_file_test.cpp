// Files the program writes are replaced whole or not at all: a reader never sees a partly
// written file, and a failed write leaves the old one as it was, with no temporary left over.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands_temp_folder.hpp"
#include "support/atomic_file.hpp"

namespace zo::support {
namespace {

using commands::testing::entry_count;
using commands::testing::FileSizeLimit;
using commands::testing::read_bytes;
using commands::testing::TemporaryFolder;
using commands::testing::write_bytes;

// With this choice a link at the target stays and the file it leads to gets the new bytes. All
// writes in these tests use it.
constexpr LinkAtTarget kOwnFile = LinkAtTarget::write_through;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Without a value in `existing`, no file is there before the write.
struct WriteCase {
  std::string name;
  std::optional<std::string> existing;
  std::string written;
};

class AtomicWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AtomicWriteTest, TargetHoldsExactlyTheNewBytesAndNothingElseIsLeft) {
  const WriteCase& c = GetParam();
  TemporaryFolder folder;
  const auto target = folder.path() / "certificate.pdf";
  if (c.existing) write_bytes(target, *c.existing);

  ASSERT_TRUE(write_file_atomically(target, bytes_of(c.written), kOwnFile).ok());

  EXPECT_EQ(read_bytes(target), c.written);
  // One entry means that the target is there and no temporary file remains beside it.
  EXPECT_EQ(entry_count(folder.path()), 1u);
}

// The larger old file would show a leftover tail if it were overwritten in place without being
// cut. The binary row passes its length, 5, because its first byte is NUL and would otherwise end
// the string at once.
INSTANTIATE_TEST_SUITE_P(
    Writes, AtomicWriteTest,
    ::testing::Values(WriteCase{"NewFile", std::nullopt, "%PDF-1.4 new"},
                      WriteCase{"OverALargerFile", std::string(10000, 'x'), "short"},
                      WriteCase{"OverASmallerFile", "old", std::string(70000, 'y')},
                      WriteCase{"EmptyBytes", "old content", ""},
                      WriteCase{"BinaryBytes", std::nullopt, std::string("\x00\xff\r\n\x00", 5)}),
    [](const auto& info) { return info.param.name; });

TEST(AtomicWrite, ReplacedFileKeepsItsPermissionsAndANewFileIsTheUsersAlone) {
  TemporaryFolder folder;
  const auto existing = folder.path() / "keys.json";
  write_bytes(existing, "{}");
  std::filesystem::permissions(existing, std::filesystem::perms(0640));
  const mode_t mask = ::umask(0);  // the most open umask: the program's own mode must hold

  // The outcomes are kept and asserted after the umask is restored: the umask belongs to the whole
  // process, and an ASSERT that failed earlier would return and leave it at 0 for later tests.
  const bool replaced = write_file_atomically(existing, bytes_of("{\"a\":1}"), kOwnFile).ok();
  const bool created = write_file_atomically(folder.path() / "new.json", bytes_of("{}"), kOwnFile).ok();
  ::umask(mask);

  ASSERT_TRUE(replaced && created);
  struct stat status {};
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  // st_mode also holds the file type, so a regular file reads 0100640; the mask 07777 leaves 0640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((folder.path() / "new.json").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(AtomicWrite, SymbolicLinkToAFileIsWrittenThroughAndStaysALink) {
  TemporaryFolder folder;
  const auto real = folder.path() / "real" / "keys.json";
  write_bytes(real, "old");
  const auto link = folder.path() / "keys.json";
  std::filesystem::create_symlink(real, link);

  ASSERT_TRUE(write_file_atomically(link, bytes_of("new"), kOwnFile).ok());

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(real), "new");
  // Counted in the real file's folder, so a temporary file left beside the link's target would be
  // noticed.
  EXPECT_EQ(entry_count(real.parent_path()), 1u);
}

TEST(AtomicWrite, FailedWriteLeavesTheOldFileIntactAndRemovesTheTemporaryFile) {
  TemporaryFolder folder;
  const auto target = folder.path() / "keys.json";
  write_bytes(target, "old ledger");

  // Declared outside the block so that the outcome outlasts the size limit, which ends before the
  // checks run.
  qvd::Result<void> result;
  {
    const FileSizeLimit limit(16);
    // 1000 bytes against a limit of 16 make the write fail, while the old content, 10 bytes long,
    // is under the limit.
    result = write_file_atomically(target, bytes_of(std::string(1000, 'n')), kOwnFile);
  }

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "File too large");
  EXPECT_EQ(read_bytes(target), "old ledger");
  EXPECT_EQ(entry_count(folder.path()), 1u);
}

TEST(AtomicWrite, TargetThatIsAFolderFailsAndTheFolderIsUntouched) {
  TemporaryFolder folder;
  const auto target = folder.path() / "chosen";
  // The folder has something in it, so the test can tell that a refused write neither replaced nor
  // emptied it.
  write_bytes(target / "inside.txt", "kept");

  const qvd::Result<void> result = write_file_atomically(target, bytes_of("bytes"), kOwnFile);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Is a directory");
  EXPECT_EQ(read_bytes(target / "inside.txt"), "kept");
  EXPECT_EQ(entry_count(folder.path()), 1u);
}

// The folder must exist before the call: the write reports the system's error and does not create
// the parent.
TEST(AtomicWrite, MissingFolderFailsAndIsNotCreated) {
  TemporaryFolder folder;
  const auto target = folder.path() / "missing" / "file.pdf";

  const qvd::Result<void> result = write_file_atomically(target, bytes_of("bytes"), kOwnFile);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

}  // namespace
}  // namespace zo::support
