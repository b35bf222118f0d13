/*
 * Each set locks its own mutex, so the three kinds of grant do not wait for one another; adding a
 * path twice changes nothing.
 */
#include "platform/user_file_grants.hpp"

namespace zo::platform {

void UserFileGrants::PathSet::add(std::string path) {
  const std::scoped_lock lock(mutex_);
  paths_.insert(std::move(path));
}

bool UserFileGrants::PathSet::contains(std::string_view path) const {
  const std::scoped_lock lock(mutex_);
  return paths_.contains(path);
}

UserFileGrants& process_user_file_grants() {
  static auto* const grants = new UserFileGrants();
  return *grants;
}

}  // namespace zo::platform
