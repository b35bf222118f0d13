#include "support/ledger_lock.hpp"

namespace zo::support {

std::unique_lock<std::mutex> lock_ledger_files() {
  static std::mutex files;
  return std::unique_lock(files);
}

}  // namespace zo::support
