#pragma once
// A folder of the fuzzer's own for targets that read the program's files from the disk, made
// once per process under the system's temporary folder, used again by every input and removed
// when the fuzzer exits.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& fuzz_folder() {
  static const FuzzFolder folder;
  return folder.path();
}

}  // namespace fuzz
