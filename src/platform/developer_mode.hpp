#pragma once
// Whether developer mode is on: the back end's own record, which the page's stored flag follows.
// The raw console, the file reader and the other developer tools run only while it is on, so a
// script injected into the page cannot reach them unless the user switched developer mode on
// with the window's real key presses (unlock_key_sequence.hpp). Switching it off needs nothing.
//
// Kept across runs in one small file of the program's config folder ("true" or "false"); until
// the file is named (keep_in), it is held in memory only. Safe from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "qvd/result.hpp"

namespace zo::platform {

// What a developer-only command answers while developer mode is off.
inline constexpr std::string_view kDeveloperModeOffText =
    "開発者モードがオフのため、開発者ツールのコマンドは実行できません";

class DeveloperMode {
 public:
  // Reads the stored state from `file` and stores every later change there. A missing file is
  // off; so is one that cannot be read or holds anything but "true" (the safe side).
  void keep_in(std::filesystem::path file);

  bool is_on() const;
  // Stores the change (creating the config folder, 0700, when missing); fails with the system's
  // reason. Switching on takes effect only once stored; switching off takes effect regardless.
  qvd::Result<void> set(bool on);

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  bool on_ = false;
};

// The program's one developer-mode record: made on first use, never destroyed.
DeveloperMode& process_developer_mode();

// The name of the file in the config folder.
inline constexpr std::string_view kDeveloperModeFileName = "developer-mode";

}  // namespace zo::platform
