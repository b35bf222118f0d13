#include "platform/drag_tracker.hpp"

#include <glib.h>

namespace zo::platform {

nlohmann::ordered_json DragEvent::payload() const {
  return {{"paths", paths}, {"position", {{"x", position.x}, {"y", position.y}}}};
}

DragEvent DragTracker::event(std::string_view name) const { return DragEvent{name, paths_, position_}; }

std::optional<DragEvent> DragTracker::on_motion(DragPosition position) {
  if (phase_ == Phase::idle || phase_ == Phase::ended) {
    paths_.clear();
    phase_ = Phase::waiting_for_files;
  }
  position_ = position;
  if (phase_ != Phase::entered) return std::nullopt;
  return event(kDragOverEvent);
}

std::optional<DragEvent> DragTracker::on_files(std::vector<std::string> paths) {
  if (phase_ != Phase::waiting_for_files) return std::nullopt;
  if (paths.empty()) {
    phase_ = Phase::ended;  // not a drag of files
    return std::nullopt;
  }
  paths_ = std::move(paths);
  phase_ = Phase::entered;
  return event(kDragEnterEvent);
}

std::optional<DragEvent> DragTracker::on_drop(DragPosition position) {
  if (phase_ != Phase::entered) {
    phase_ = Phase::ended;
    return std::nullopt;
  }
  position_ = position;
  phase_ = Phase::ended;
  return event(kDragDropEvent);
}

std::optional<DragEvent> DragTracker::on_leave() {
  if (phase_ != Phase::entered) {
    if (phase_ == Phase::waiting_for_files) phase_ = Phase::ended;
    return std::nullopt;
  }
  phase_ = Phase::ended;
  return event(kDragLeaveEvent);
}

namespace {

// A file URI's host names this machine when it is absent, "localhost" or the machine's own
// name; GLib would read "file://otherhost/etc/passwd" as this machine's /etc/passwd.
bool is_this_machine(const gchar* host) {
  return host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

}  // namespace

std::vector<std::string> local_paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    if (path != nullptr && is_this_machine(host)) paths.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return paths;
}

}  // namespace zo::platform
