// Something other than a regular file in place of one of the ledger's files gives its text at
// once, and the ledger lock it held is free for the next command: a FIFO (which a blocking open
// would wait on for ever, holding the lock), a socket, a folder, a device and a link that leads
// nowhere (which must not read as an empty ledger that the next registration then replaces).
// The metadata files are read by the same rule: in place of either, the status and the lookups
// answer at once that no metadata is stored, which is all they ever say of a file they cannot use.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <string_view>

#include "device/fingerprint_names.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"
#include "mds/cache_load.hpp"
#include "mds/raw_lookup.hpp"
#include "mds/service.hpp"
#include "mds/status.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::sample_record;

constexpr auto kAtOnce = std::chrono::seconds(1);

void make_fifo(const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

void make_socket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the socket's file stays
}

void make_folder(const std::filesystem::path& path) { std::filesystem::create_directory(path); }
void make_device(const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }
void make_dangling_link(const std::filesystem::path& path) {
  std::filesystem::create_symlink(path.parent_path() / "gone.json", path);
}

// A reader stuck in the open of a FIFO goes on once a writer opens it too.
void release_a_waiting_reader(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

struct OddFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
};

struct ReadFile {
  const char* file;
  std::function<std::string(const DataFolder&)> read;  // the failure's text, or "" when it read
  const char* lead_in;
};

template <class Result>
std::string failure_of(const Result& result) {
  return result.ok() ? std::string() : result.error();
}

const OddFile kOddFiles[] = {
    {"a FIFO", make_fifo, "not a regular file"},
    {"a socket", make_socket, "not a regular file"},
    {"a folder", make_folder, "Is a directory"},
    {"a device", make_device, "not a regular file"},
    {"a link that leads nowhere", make_dangling_link, "the symbolic link leads nowhere"},
};

const ReadFile kReadFiles[] = {
    {"keys.json", [](const DataFolder& folder) { return failure_of(load_key_store(folder)); },
     "keys.json の読み込みに失敗しました: "},
    {"ledger_template.json", [](const DataFolder& folder) { return failure_of(load_ledger_template(folder)); },
     "台帳テンプレートの読み込みに失敗しました: "},
    {"fingerprints.json", [](const DataFolder& folder) { return failure_of(device::load_fingerprint_names(folder)); },
     "fingerprints.json の読み込みに失敗しました: "},
};

TEST(OddFiles, GiveTheirTextAtOnceAndLeaveTheLockFree) {
  const LedgerFolder healthy;
  ASSERT_TRUE(save_key_store(healthy.data_folder(), {sample_record("1")}).ok());
  for (const ReadFile& file : kReadFiles) {
    for (const OddFile& odd : kOddFiles) {
      SCOPED_TRACE(std::string(odd.name) + " as " + file.file);
      const LedgerFolder ledger;
      std::filesystem::create_directories(ledger.data());
      odd.make(ledger.data() / file.file);

      // Read on a thread of its own, so that a read that blocks fails the test instead of
      // holding it.
      auto read = std::async(std::launch::async, file.read, ledger.data_folder());
      if (read.wait_for(kAtOnce) != std::future_status::ready) {
        ADD_FAILURE() << "the read still waits";
        release_a_waiting_reader(ledger.data() / file.file);
      }
      EXPECT_EQ(read.get(), std::string(file.lead_in) + odd.reason);

      auto next = std::async(std::launch::async, [&] { return load_key_store(healthy.data_folder()); });
      ASSERT_EQ(next.wait_for(kAtOnce), std::future_status::ready) << "the next command waits for the lock";
      EXPECT_TRUE(next.get().ok());
    }
  }
}

constexpr std::string_view kAaguid = "ee882879-721c-4913-9775-3dfcce97072a";

// A service of its own for each folder, as a process starting there would have: its cache is
// read at the first use.
mds::MdsService metadata_service(const DataFolder& data_folder) {
  return mds::MdsService(mds::MdsServiceTools{.data_folder = data_folder});
}

// The status the model database screen shows, as JSON text.
std::string metadata_status(const DataFolder& data_folder) {
  mds::MdsService service = metadata_service(data_folder);
  const mds::CacheHandle cache = mds::load_mds_cache(service);
  return mds::to_json(mds::build_mds_status(cache.get(), "2026-01-02")).dump();
}

std::string metadata_lookup(const DataFolder& data_folder) {
  mds::MdsService service = metadata_service(data_folder);
  return mds::lookup_mds_raw(service, kAaguid).dump();
}

struct MetadataFile {
  const char* file;
  std::function<std::string(const DataFolder&)> answer;  // what the page is told
};

const MetadataFile kMetadataFiles[] = {
    {"mds.json", metadata_status},
    {"mds.jwt", metadata_lookup},
};

TEST(OddFiles, InPlaceOfTheMetadataFilesReadAsNoMetadataAtOnce) {
  const LedgerFolder healthy;
  std::filesystem::create_directories(healthy.data());
  for (const MetadataFile& file : kMetadataFiles) {
    const std::string nothing_stored = file.answer(healthy.data_folder());
    for (const OddFile& odd : kOddFiles) {
      SCOPED_TRACE(std::string(odd.name) + " as " + file.file);
      const LedgerFolder folder;
      std::filesystem::create_directories(folder.data());
      odd.make(folder.data() / file.file);

      auto read = std::async(std::launch::async, file.answer, folder.data_folder());
      if (read.wait_for(kAtOnce) != std::future_status::ready) {
        ADD_FAILURE() << "the read still waits";
        release_a_waiting_reader(folder.data() / file.file);
      }
      EXPECT_EQ(read.get(), nothing_stored);

      auto next = std::async(std::launch::async, [&] { return file.answer(healthy.data_folder()); });
      ASSERT_EQ(next.wait_for(kAtOnce), std::future_status::ready) << "the next command waits";
      EXPECT_EQ(next.get(), nothing_stored);
    }
  }
}

TEST(OddFiles, ARegistrationDoesNotReplaceALinkThatLeadsNowhere) {
  const LedgerFolder ledger;
  std::filesystem::create_directories(ledger.data());
  make_dangling_link(ledger.keys_file());
  // What every change of the ledger does: read, and write only what was read and changed.
  LedgerFiles files(ledger.data_folder());
  EXPECT_FALSE(files.load_key_store().ok()) << "a read-change-write stops at the read";
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(ledger.keys_file())));
}

}  // namespace
}  // namespace zo::ledger
