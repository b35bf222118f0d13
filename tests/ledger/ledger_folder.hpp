#pragma once
// A ledger whose application data folder lies in a fresh temporary folder, removed afterwards,
// and a record with every member set, for the tests of the ledger's files.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ledger/key_record.hpp"
#include "ledger/ledger_paths.hpp"
#include "shell/commands_temp_folder.hpp"

namespace zo::ledger::testing {

using commands::testing::read_bytes;
using commands::testing::write_bytes;

// Where the folder lies: on the disk like the user's, or in memory (/dev/shm where the system
// offers it) for tests that write thousands of times, each write flushed to its medium.
enum class Medium { disk, memory };

class LedgerFolder {
 public:
  explicit LedgerFolder(Medium medium = Medium::disk) {
    const bool in_memory = medium == Medium::memory && ::access("/dev/shm", W_OK | X_OK) == 0;
    const std::filesystem::path parent = in_memory ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "ledger_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
    root_ = pattern;
  }
  LedgerFolder(const LedgerFolder&) = delete;
  LedgerFolder& operator=(const LedgerFolder&) = delete;
  ~LedgerFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path keys_file() const { return data() / "keys.json"; }
  std::filesystem::path template_file() const { return data() / "ledger_template.json"; }
  DataFolder data_folder() const {
    return [path = data()]() -> qvd::Result<std::filesystem::path> { return path; };
  }

 private:
  std::filesystem::path root_;
};

// `text` `times` over: a text of so many characters when `text` is one.
inline std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

inline RegisteredKeyRecord sample_record(const std::string& id) {
  return RegisteredKeyRecord{
      .id = id,
      .credential_id = "c0ffee" + id,
      .protocol = "ctap2",
      .rp_id = "ledger.zevrin.invalid",
      .nickname = "key " + id,
      .color_tag = "#10B981",
      .memo = "memo",
      .tags = {"office"},
      .product_name = "Security Key",
      .aaguid = "ee882879-721c-4913-9775-3dfcce97072a",
      .registered_at = "2026-01-02T03:04:05+00:00",
      .last_connected_at = "2026-01-02T03:04:05+00:00",
      .updated_at = std::nullopt,
      .custom_fields = {},
  };
}

}  // namespace zo::ledger::testing
