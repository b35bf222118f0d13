#pragma once
// An internal failure raised by the program's own code. It keeps the place it was raised, so the
// panic line names that place rather than the place that caught it; the text says only what went
// wrong.

#include <stdexcept>
#include <string>

#include "app_log/source_location.hpp"

namespace zo::app_log {

class InternalError : public std::logic_error {
 public:
  explicit InternalError(const std::string& what, SourceLocation where = SourceLocation::current())
      : std::logic_error(what), where_(where) {}

  const SourceLocation& where() const noexcept { return where_; }

 private:
  SourceLocation where_;
};

}  // namespace zo::app_log
