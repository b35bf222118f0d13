#pragma once
// A place in the source (file, line and column), taken where a failure is raised. It is
// std::source_location wherever the standard library offers it; the fuzz build's clang 14 lacks
// the builtin that libstdc++ 12 needs for it, so there a stand-in of the same shape is made from
// the builtins that clang has.

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace zo::app_log {

#if defined(__cpp_lib_source_location)

using SourceLocation = std::source_location;

#else

class SourceLocation {
 public:
  // Used as a default argument, the place of the call that left the argument out.
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                          unsigned column = __builtin_COLUMN()) noexcept {
    SourceLocation place;
    place.file_ = file;
    place.line_ = line;
    place.column_ = column;
    return place;
  }

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};

#endif

}  // namespace zo::app_log
