#pragma once
// What reached the key, for tests that must show that nothing did: every report the key
// receives, one line of 128 lower-case hexadecimal digits each, appended and flushed as it
// arrives, so a test reads it while the key runs.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "qvd/result.hpp"
#include "softkey/ctaphid_wire.hpp"

namespace softkey_server {

class FrameLog {
 public:
  // Creates the file or appends to it.
  static qvd::Result<std::unique_ptr<FrameLog>> open(const std::filesystem::path& path);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void append(const softkey::Report& report);

 private:
  explicit FrameLog(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace softkey_server
