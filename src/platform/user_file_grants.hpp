#pragma once
// Which of the user's files the page may have the program touch in this run. The page is the
// program's own, but one injected script could otherwise write or show any file the user can:
//   - a path may be written once the save dialog has answered it (the user chose it);
//   - a file may be revealed in the file manager once the program has written it;
//   - a file may be read for the page (the developer tools' file reader) once the user dropped
//     it on the window.
// Paths are compared exactly as the dialog or the drop answered them. Nothing is kept across runs.
// Safe from any thread: the dialog answers on the main loop, files are written on the blocking
// pool.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zo::platform {

class UserFileGrants {
 public:
  void allow_writing(std::string path) { writable_.add(std::move(path)); }
  bool may_write(std::string_view path) const { return writable_.contains(path); }

  void record_written(std::string path) { written_.add(std::move(path)); }
  bool was_written(std::string_view path) const { return written_.contains(path); }

  void allow_reading(std::string path) { readable_.add(std::move(path)); }
  bool may_read(std::string_view path) const { return readable_.contains(path); }

 private:
  class PathSet {
   public:
    void add(std::string path);
    bool contains(std::string_view path) const;

   private:
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> paths_;
  };

  PathSet writable_;
  PathSet written_;
  PathSet readable_;
};

// The program's one set of grants: made on first use, never destroyed.
UserFileGrants& process_user_file_grants();

}  // namespace zo::platform
