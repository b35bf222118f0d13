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

std::vector<std::string> local_paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path == nullptr) continue;
    paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

}  // namespace zo::platform
