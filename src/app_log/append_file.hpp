#pragma once
// app.log open for appending. Each line goes out in one system call, unbuffered, so a line
// is on disk as soon as it is logged even if the process then ends abruptly (a panic).

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "qvd/result.hpp"

namespace zo::app_log {

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Opens `path`, creating it (0600) when missing; the size is read from the file system.
  qvd::Result<void> open(const std::filesystem::path& path);
  qvd::Result<void> write(std::string_view bytes);
  // Asks the system to put what was written on the disk.
  void sync();
  void close();

  bool is_open() const { return descriptor_ >= 0; }
  // The size at opening plus every byte written since.
  std::uint64_t size() const { return size_; }

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace zo::app_log
