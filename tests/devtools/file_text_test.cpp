// dev_read_file_text: what it reads and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "devtools/file_text.hpp"

namespace zo::devtools {
namespace {

// Checks that read_file_text answers a file's whole text when its path was granted, and a
// formatted failure otherwise. Each test gets a new fixture, so the grants start empty, and a
// folder named after the process id keeps parallel runs apart until TearDown deletes it. The write
// helper both creates a file and grants its path; a test that needs an ungranted file has to
// create it by another way.
class ReadFileText : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("devtools-file-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file the user dropped on the window.
  std::string write(const std::string& name, const std::string& bytes) {
    const auto path = folder_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // any read.
    std::ofstream(path, std::ios::binary) << bytes;
    grants_.allow_reading(path.string());
    return path.string();
  }
  qvd::Result<std::string> read(const std::string& path) { return read_file_text(grants_, path); }
  std::string failure_for(const std::string& path, const std::string& error) {
    return "ファイル '" + path + "' の読み込みに失敗しました: " + error;
  }

  std::filesystem::path folder_;
  platform::UserFileGrants grants_;
};

TEST_F(ReadFileText, AnswersTheWholeText) {
  EXPECT_EQ(*read(write("token.jwt", "eyJ.eyJ.\n日本")), "eyJ.eyJ.\n日本");
  EXPECT_EQ(*read(write("empty.txt", "")), "");
}

TEST_F(ReadFileText, RefusesWithTheReadFailureText) {
  // 0xe9 starts a three-byte UTF-8 sequence, and nothing follows it.
  const std::string latin1 = write("latin1.txt", "caf\xe9");
  const std::string missing = (folder_ / "missing.jwt").string();
  const std::string fifo = (folder_ / "fifo").string();
  // A plain open of a FIFO for reading waits for a writer, so a reader that did not look at the
  // file type in time would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string oversize = write("big.txt", "");
  // Growing a file this way fills it with zeros, one byte past the limit here.
  std::filesystem::resize_file(oversize, kFileTextLimit + 1);
  const std::string at_limit = write("limit.txt", "");
  std::filesystem::resize_file(at_limit, kFileTextLimit);

  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {latin1, R"(Error { kind: InvalidData, message: "stream did not contain valid UTF-8" })"},
      {missing, R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })"},
      {fifo, R"(Error { kind: InvalidInput, message: "not a regular file" })"},
      {folder_.string(), R"(Error { kind: InvalidInput, message: "not a regular file" })"},
      {oversize, R"(Error { kind: FileTooLarge, message: "file is larger than 32 MiB" })"},
      {"a\nb", R"(Error { kind: InvalidInput, message: "path holds control characters" })"},
  };
  for (const auto& c : cases) {
    // Each path is granted first, so the failure comes from the file or path itself and not from a
    // missing grant.
    grants_.allow_reading(c.path);
    const auto answer = read(c.path);
    ASSERT_FALSE(answer) << c.path;
    if (c.path != "a\nb") EXPECT_EQ(answer.error(), failure_for(c.path, c.error));
    else EXPECT_EQ(answer.error(), failure_for("a\\nb", c.error));
  }
  EXPECT_EQ(read(at_limit)->size(), kFileTextLimit) << "zeros are text, and the limit itself is allowed";
}

TEST_F(ReadFileText, ReadsOnlyFilesDroppedOnTheWindow) {
  const std::string dropped = write("dropped.txt", "chosen");
  const auto path = folder_ / "beside.txt";
  std::ofstream(path, std::ios::binary) << "not chosen";
  const std::string link = (folder_ / "link.txt").string();
  std::filesystem::create_symlink(dropped, link);
  const std::string refusal = R"(Error { kind: PermissionDenied, message: "not a file dropped on the window in this run" })";

  EXPECT_EQ(*read(dropped), "chosen");
  // The link and the "." spelling both lead to the granted file and are still refused: a grant
  // covers the path as it was given, not whatever reaches the same file.
  for (const std::string& other : {path.string(), link, (folder_ / "." / "dropped.txt").string(),
                                   std::string("/proc/self/environ"), std::string("/etc/passwd")}) {
    EXPECT_EQ(read(other).error(), failure_for(other, refusal)) << other;
  }
}

}  // namespace
}  // namespace zo::devtools
