// The fingerprint-name store: the file's exact bytes, what it reads and refuses, changes that
// leave a damaged or unwritable file as it was, and changes made at the same time.

#include "device/fingerprint_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "commands_temp_folder.hpp"
#include "support/ledger_lock.hpp"

namespace zo::device {
namespace {

using commands::testing::entry_count;
using commands::testing::FileSizeLimit;
using commands::testing::permission_bits;
using commands::testing::read_bytes;
using commands::testing::TemporaryFolder;
using commands::testing::write_bytes;

// The data folder itself is not created here, so a test also sees what the store does when the
// folder is missing.
class NameStore : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder.path() / "data" / "fingerprints.json"; }

  TemporaryFolder folder;
  // The store is handed a function and not a path. It asks for the folder itself and has to report
  // when the answer is a failure.
  DataFolder data_folder = [this]() -> qvd::Result<std::filesystem::path> { return folder.path() / "data"; };
};

// A map of names and the exact bytes it must become, which are also the bytes it must be read
// from.
struct BytesCase {
  const char* name;
  FingerprintNameMap names;
  std::string bytes;
};

class FileBytes : public NameStore, public ::testing::WithParamInterface<BytesCase> {};

// Goes all the way round: the text from serialize_fingerprint_names(), the same bytes on disk, and
// the same map when loaded again.
TEST_P(FileBytes, AreWrittenExactlyAndReadBack) {
  EXPECT_EQ(serialize_fingerprint_names(GetParam().names), GetParam().bytes);
  ASSERT_TRUE(write_fingerprint_names(data_folder, GetParam().names).ok());
  EXPECT_EQ(read_bytes(file()), GetParam().bytes);
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, FileBytes,
    ::testing::Values(BytesCase{"Empty", {}, "{}"},
                      BytesCase{"OneMember", {{"0102", "Thumb"}}, "{\n  \"0102\": \"Thumb\"\n}"},
                      BytesCase{"TwoMembers",
                                {{"abcd", "Index"}, {"0102", "Thumb"}},
                                "{\n  \"0102\": \"Thumb\",\n  \"abcd\": \"Index\"\n}"},
                      BytesCase{"EscapedAsJsonAsksAndNoFurther",
                                {{"01", "a \"quoted\" \\ name\twith\nbreaks\x01 and \x7f"}},
                                "{\n  \"01\": \"a \\\"quoted\\\" \\\\ name\\twith\\nbreaks\\u0001 and \x7f\"\n}"},
                      BytesCase{"JapaneseAsUtf8", {{"02", "右手の親指"}}, "{\n  \"02\": \"右手の親指\"\n}"},
                      BytesCase{"EmptyTexts", {{"", ""}}, "{\n  \"\": \"\"\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameStore, WithoutAFileLoadsNothingAndChangesCreateIt) {
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_TRUE(loaded->empty());
  EXPECT_FALSE(std::filesystem::exists(file()));

  // Removing a name that is not there succeeds and still writes the file, here with an empty
  // object.
  ASSERT_TRUE(remove_fingerprint_name(data_folder, "0102").ok());
  EXPECT_EQ(read_bytes(file()), "{}");
  // The folder and the file are open to their owner only, as they are created by this first
  // change.
  EXPECT_EQ(permission_bits(folder.path() / "data"), 0700u);
  EXPECT_EQ(permission_bits(file()), 0600u);

  ASSERT_TRUE(save_fingerprint_name(data_folder, "0102", "Thumb").ok());
  // A second save under the same id replaces the name.
  ASSERT_TRUE(save_fingerprint_name(data_folder, "0102", "Left thumb").ok());
  EXPECT_EQ(read_bytes(file()), "{\n  \"0102\": \"Left thumb\"\n}");
  ASSERT_TRUE(remove_fingerprint_name(data_folder, "0102").ok());
  EXPECT_EQ(read_bytes(file()), "{}");
}

TEST_F(NameStore, AnIdGivenTwiceTakesItsLastNameAndIsWrittenOnce) {
  // Blanks, tabs and line breaks around the object are accepted on reading. The next change writes
  // the file anew in the usual form, so they are gone afterwards, as is the doubled id.
  write_bytes(file(), " \r\n\t{\"01\": \"first\", \"02\": \"other\", \"01\": \"last\"}\n ");
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, (FingerprintNameMap{{"01", "last"}, {"02", "other"}}));
  ASSERT_TRUE(save_fingerprint_name(data_folder, "03", "new").ok());
  EXPECT_EQ(read_bytes(file()), "{\n  \"01\": \"last\",\n  \"02\": \"other\",\n  \"03\": \"new\"\n}");
}

struct DamagedCase {
  const char* name;
  std::string content;
  // The whole message, which a load and both kinds of change must give alike.
  std::string failure;
};

class DamagedFile : public NameStore, public ::testing::WithParamInterface<DamagedCase> {};

// A change has to read the file first, and a failure there must stop it before it writes.
// Otherwise saving one name would replace a damaged file and lose whatever could still be rescued
// from it.
TEST_P(DamagedFile, IsReportedAndLeftAsItIs) {
  write_bytes(file(), GetParam().content);
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), GetParam().failure);
  // Both changes have already run when the loop body starts, because the list is built first.
  for (const qvd::Result<void>& change :
       {save_fingerprint_name(data_folder, "01", "Thumb"), remove_fingerprint_name(data_folder, "01")}) {
    ASSERT_FALSE(change.ok());
    EXPECT_EQ(change.error(), GetParam().failure);
  }
  EXPECT_EQ(read_bytes(file()), GetParam().content);
}

// Places count from 1 for columns and from 0 for bytes: in {"01": 7} the number is at column 8,
// and in the last case the bad byte comes after 8 others. That case is reported as a failure to
// read and the others as a failure to parse, since the text is checked for UTF-8 before it is
// taken as JSON.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(
        DamagedCase{"Array", "[\"01\"]",
                    "fingerprints.json のパースに失敗しました: invalid type: array, expected a map at line 1 column 6"},
        DamagedCase{"NumberAsName", "{\"01\": 7}",
                    "fingerprints.json のパースに失敗しました: invalid type: integer, expected a string at line 1 "
                    "column 8"},
        DamagedCase{"ByteOrderMark", "\xEF\xBB\xBF{}",
                    "fingerprints.json のパースに失敗しました: unexpected byte-order mark at line 1 column 1"},
        DamagedCase{"Empty", "",
                    "fingerprints.json のパースに失敗しました: syntax error while parsing value - unexpected end of "
                    "input; expected '[', '{', or a literal at line 1 column 0"},
        DamagedCase{"TextAfterTheObject", "{} {}",
                    "fingerprints.json のパースに失敗しました: syntax error while parsing value - unexpected '{'; "
                    "expected end of input at line 1 column 4"},
        DamagedCase{"NotUtf8", "{\"01\": \"\xFF\"}",
                    "fingerprints.json の読み込みに失敗しました: invalid UTF-8 at byte 8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameStore, AFileThatCannotBeReadIsReportedAndLeftAsItIs) {
  // Makes a directory where the file should be, so opening or reading it fails whoever runs the
  // test, which taking away permissions would not do for root.
  std::filesystem::create_directories(file());
  const std::string failure = "fingerprints.json の読み込みに失敗しました: Is a directory";
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), failure);
  for (const qvd::Result<void>& change :
       {save_fingerprint_name(data_folder, "01", "Thumb"), remove_fingerprint_name(data_folder, "01")}) {
    ASSERT_FALSE(change.ok());
    EXPECT_EQ(change.error(), failure);
  }
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

// The reader's own descriptions of malformed JSON are not repeated here; only that they name
// where in the file the fault lies.
TEST_F(NameStore, MalformedJsonIsDescribedWithItsPlace) {
  // The fault, a bare word, stands on the third line.
  write_bytes(file(), "{\n  \"01\": \"a\",\n  oops\n}");
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(loaded.error().starts_with("fingerprints.json のパースに失敗しました: ")) << loaded.error();
  EXPECT_NE(loaded.error().find("line 3"), std::string::npos) << loaded.error();
}

TEST_F(NameStore, AFailedWriteLeavesTheOldFile) {
  const std::string old = "{\n  \"01\": \"Thumb\"\n}";
  write_bytes(file(), old);
  qvd::Result<void> saved;
  qvd::Result<void> written;
  {
    // The limit covers just the two writes, and the checks come after its scope. Both new contents
    // are longer than 8 bytes, so neither can be written in full.
    const FileSizeLimit limit(8);
    saved = save_fingerprint_name(data_folder, "02", "Index");
    written = write_fingerprint_names(data_folder, {{"03", "Ring"}});
  }
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "fingerprints.json の書き込みに失敗しました: File too large");
  ASSERT_FALSE(written.ok());
  // Worded differently from the failure above: a direct write of the whole map and a change of one
  // name each have their own text.
  EXPECT_EQ(written.error(), "fingerprints.json 書き込み失敗: File too large");
  // The old content is intact, so a write that breaks off halfway does not touch the file itself.
  EXPECT_EQ(read_bytes(file()), old);
  // The file and the ledger lock's file: no temporary file is left.
  EXPECT_EQ(entry_count(folder.path() / "data"), 2u);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / support::kLedgerLockFileName));
}

// Each save reads the file, changes one name and writes everything back. If two of them
// overlapped, the later write would drop the name the other had just added, so they have to take
// turns over the whole of it.
TEST_F(NameStore, ChangesMadeAtTheSameTimeAllStay) {
  constexpr int kThreads = 8;
  constexpr int kNamesEach = 25;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([this, thread] {
      for (int name = 0; name < kNamesEach; ++name) {
        // No id occurs twice, for example 3-17 for thread 3 and name 17, so 8 times 25 saves must
        // leave 200 entries and a lost one shows in the count.
        const std::string id = std::to_string(thread) + "-" + std::to_string(name);
        EXPECT_TRUE(save_fingerprint_name(data_folder, id, "name " + id).ok());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  auto loaded = load_fingerprint_names(data_folder);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->size(), static_cast<std::size_t>(kThreads * kNamesEach));
}

TEST_F(NameStore, TheDataFolderFailsWithItsOwnTexts) {
  // An empty function stands for no known folder. That is an error and not an empty map, unlike a
  // known folder without a file.
  auto unknown = load_fingerprint_names(DataFolder());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "アプリデータディレクトリの取得に失敗しました: no data folder is known");

  write_bytes(folder.path() / "plain-file", "");
  // The path leads through a plain file, so the folder cannot be created, and the message ends
  // with the system's reason.
  const DataFolder under_a_file = [this]() -> qvd::Result<std::filesystem::path> {
    return folder.path() / "plain-file" / "data";
  };
  auto uncreatable = save_fingerprint_name(under_a_file, "01", "Thumb");
  ASSERT_FALSE(uncreatable.ok());
  EXPECT_EQ(uncreatable.error(), "アプリデータディレクトリの作成に失敗しました: Not a directory");
}

}  // namespace
}  // namespace zo::device
