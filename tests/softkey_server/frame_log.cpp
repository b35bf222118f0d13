/*
 * Appends each report to a file as one line of hexadecimal text; open makes the object, which owns
 * the stream until its destructor closes it.
 */
#include "softkey_server/frame_log.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace softkey_server {

qvd::Result<std::unique_ptr<FrameLog>> FrameLog::open(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (file == nullptr) return qvd::fail("--frame-log " + path.string() + ": " + std::strerror(errno));
  return std::unique_ptr<FrameLog>(new FrameLog(file));
}

FrameLog::~FrameLog() { std::fclose(file_); }

void FrameLog::append(const softkey::Report& report) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line;
  for (const std::uint8_t byte : report) {
    // High half first, so byte 0x0a becomes "0a" and keeps its leading zero.
    line.push_back(kDigits[byte >> 4]);
    line.push_back(kDigits[byte & 0x0f]);
  }
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace softkey_server
