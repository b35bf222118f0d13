// save_binary_file writes the page's bytes exactly where the user chose in the save dialog and
// nowhere else, refuses malformed or oversized data before touching the disk (oversized before
// decoding), refuses a path with control characters instead of cutting it, never half-replaces
// an existing file, and logs the outcome as the "Save file" operation.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app_log/log_fixture.hpp"
#include "commands/save_binary_file.hpp"
#include "commands_temp_folder.hpp"
#include "common/made_when_run.hpp"

namespace zo::commands {
namespace {

using testing::entry_count;
using testing::read_bytes;
using testing::write_bytes;

constexpr std::string_view kLinePrefix = "[2024-03-05][07:08:09]";

std::string success_line() { return std::string(kLinePrefix) + "[INFO][zevrin_ostrel_lib::app_log] Save file succeeded\n"; }
std::string failure_line(const std::string& error) {
  return std::string(kLinePrefix) + "[WARN][zevrin_ostrel_lib::app_log] Save file failed: " + error + "\n";
}

// Base64 of `count` zero bytes, built without an encoder: "AAAA" is three zero bytes.
std::string zero_bytes_base64(std::size_t count) {
  std::string text;
  text.reserve((count + 2) / 3 * 4);
  for (std::size_t i = 0; i < count / 3; ++i) text += "AAAA";
  if (count % 3 == 1) text += "AA==";
  if (count % 3 == 2) text += "AAA=";
  return text;
}

class SaveBinaryFileTest : public app_log::testing::AppLogTest {
 protected:
  std::filesystem::path saves() const { return root_ / "saves"; }
  void SetUp() override {
    AppLogTest::SetUp();
    std::filesystem::create_directories(saves());
  }
  // A path as the save dialog answers it: from now on it may be written.
  std::string chosen(const std::string& name) {
    std::string path = (saves() / name).string();
    grants_.allow_writing(path);
    return path;
  }

  platform::UserFileGrants grants_;
};

struct SaveCase {
  std::string name;
  std::string file_name;
  std::optional<std::string> existing;
  testing_support::MadeWhenRun data_base64;
  std::optional<std::string> written;  // nothing: the save fails with `error`
  std::string error;                    // "{folder}" stands for the folder of the path as passed
  bool path_is_folder = false;
  bool chosen_in_dialog = true;
};

class SaveBinaryFileCases : public SaveBinaryFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveBinaryFileCases, AnswersWritesAndLogsAsExpected) {
  const SaveCase& c = GetParam();
  const std::string path = c.chosen_in_dialog ? chosen(c.file_name) : (saves() / c.file_name).string();
  if (c.existing) write_bytes(path, *c.existing);
  if (c.path_is_folder) std::filesystem::create_directory(path);

  const qvd::Result<qvd::Json> result = save_binary_file(grants_, path, c.data_base64());

  if (c.written) {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().is_null());
    EXPECT_EQ(read_bytes(path), *c.written);
    EXPECT_EQ(log_text(), success_line());
  } else {
    std::string expected_error = c.error;
    if (const auto at = expected_error.find("{folder}"); at != std::string::npos) {
      expected_error.replace(at, 8, saves().string());
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), expected_error);
    EXPECT_EQ(log_text(), failure_line(expected_error));
    if (c.existing) {
      EXPECT_EQ(read_bytes(path), *c.existing);
    }
  }
  EXPECT_EQ(grants_.was_written(path), c.written.has_value()) << "only a written file may be revealed";
  // A path cut at a NUL would name another file of the folder.
  EXPECT_EQ(entry_count(saves()), std::filesystem::exists(path) ? 1u : 0u) << "a temporary or other file was left";
}

const std::string kBadData = "ファイルのデータの形式が正しくありません。";
const std::string kTooLarge = "ファイルが大きすぎます。";
// Longer than 32 MiB decoded, and not Base64 at all: only a size check before decoding tells
// "too large".
std::string oversize_garbage() { return std::string(44'739'248, '!'); }

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveBinaryFileCases,
    ::testing::Values(
        SaveCase{"PdfBytes", "certificate.pdf", std::nullopt, "JVBERi0xLjQKAP8=", std::string("%PDF-1.4\n\x00\xff", 11), ""},
        SaveCase{"EmptyDataWritesAnEmptyFile", "empty.pdf", std::nullopt, "", std::string(), ""},
        SaveCase{"OverALargerFileLeavesOnlyTheNewBytes", "certificate.pdf", std::string(5000, 'o'), "bmV3", "new", ""},
        SaveCase{"MissingPadding", "a.pdf", std::nullopt, "bmV3YQ", std::nullopt, kBadData},
        SaveCase{"LineBreakInside", "a.pdf", std::nullopt, "bmV3\nYQ==", std::nullopt, kBadData},
        SaveCase{"UrlSafeAlphabet", "a.pdf", std::nullopt, "-_8=", std::nullopt, kBadData},
        SaveCase{"BadDataLeavesTheExistingFile", "a.pdf", "old", "bmV3!", std::nullopt, kBadData},
        SaveCase{"FolderMissing", "missing/a.pdf", std::nullopt, "bmV3",
                 std::nullopt, "ファイルの保存に失敗しました ({folder}/missing/a.pdf): No such file or directory"},
        SaveCase{"PathNamesAFolder", "chosen", std::nullopt, "bmV3",
                 std::nullopt, "ファイルの保存に失敗しました ({folder}/chosen): Is a directory", true},
        SaveCase{"OversizeIsToldBeforeDecoding", "a.pdf", std::nullopt, oversize_garbage, std::nullopt, kTooLarge},
        SaveCase{"PathNotChosenInTheDialog", "a.pdf", std::nullopt, "bmV3", std::nullopt,
                 "ファイルの保存に失敗しました ({folder}/a.pdf): 保存ダイアログで選ばれた場所ではありません", false, false},
        SaveCase{"PathNotChosenLeavesTheExistingFile", "keys.json", "old", "bmV3", std::nullopt,
                 "ファイルの保存に失敗しました ({folder}/keys.json): 保存ダイアログで選ばれた場所ではありません", false, false},
        SaveCase{"NulInThePathIsRefusedNotCut", std::string("a.pdf\0.bashrc", 13), std::nullopt, "bmV3", std::nullopt,
                 "ファイルの保存に失敗しました ({folder}/a.pdf\\x00.bashrc): パスに制御文字が含まれています"},
        SaveCase{"LineBreakInThePath", "a\nb.pdf", std::nullopt, "bmV3", std::nullopt,
                 "ファイルの保存に失敗しました ({folder}/a\\nb.pdf): パスに制御文字が含まれています"},
        SaveCase{"C1ControlInThePath", "a\u0085b.pdf", std::nullopt, "bmV3", std::nullopt,
                 "ファイルの保存に失敗しました ({folder}/a\\u0085b.pdf): パスに制御文字が含まれています"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveBinaryFileTest, DataOfExactlyTheLimitIsWrittenAndOneByteMoreIsRefused) {
  const std::string at_limit = chosen("at_limit.bin");
  const std::string over_limit = chosen("over_limit.bin");

  ASSERT_TRUE(save_binary_file(grants_, at_limit, zero_bytes_base64(kMaxSavedFileBytes)).ok());
  const qvd::Result<qvd::Json> refused = save_binary_file(grants_, over_limit, zero_bytes_base64(kMaxSavedFileBytes + 1));

  EXPECT_EQ(std::filesystem::file_size(at_limit), kMaxSavedFileBytes);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kTooLarge);
  EXPECT_FALSE(std::filesystem::exists(over_limit));
  EXPECT_EQ(log_text(), success_line() + failure_line(kTooLarge));
}

TEST_F(SaveBinaryFileTest, LongPathIsQuotedAsAShortPrefix) {
  const std::string path = (saves() / std::string(1000, 'x')).string();

  const qvd::Result<qvd::Json> result = save_binary_file_blocking(grants_, path, "bmV3");

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ファイルの保存に失敗しました (" + path.substr(0, 200) + "…): 保存ダイアログで選ばれた場所ではありません");
}

TEST_F(SaveBinaryFileTest, NewFileIsTheUsersAloneWhateverTheUmask) {
  const std::string path = chosen("certificate.pdf");
  const mode_t saved_mask = ::umask(0);

  const qvd::Result<qvd::Json> result = save_binary_file_blocking(grants_, path, "bmV3");

  ::umask(saved_mask);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
}

TEST_F(SaveBinaryFileTest, WriteThatFailsPartWayLeavesTheExistingFileIntact) {
  const std::string path = chosen("certificate.pdf");
  write_bytes(path, "the earlier certificate");
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved;
  lowered.rlim_cur = 64;  // like a disk that fills up during the write
  ::setrlimit(RLIMIT_FSIZE, &lowered);

  const qvd::Result<qvd::Json> result = save_binary_file_blocking(grants_, path, zero_bytes_base64(4096));

  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ファイルの保存に失敗しました (" + path + "): File too large");
  EXPECT_EQ(read_bytes(path), "the earlier certificate");
  EXPECT_EQ(entry_count(saves()), 1u);
}

TEST_F(SaveBinaryFileTest, BodyAloneWritesNoLine) {
  ASSERT_TRUE(save_binary_file_blocking(grants_, chosen("a.pdf"), "bmV3").ok());
  EXPECT_FALSE(save_binary_file_blocking(grants_, chosen("b.pdf"), "bmV3=").ok());
  EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace zo::commands
