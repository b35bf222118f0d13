#pragma once
// Turns the window's drag-and-drop signals into the page's four events, "drag-enter",
// "drag-over", "drag-drop" and "drag-leave", each with {paths, position}. Only drags that carry
// local files count; text or links dragged inside the page raise nothing.
//
// The toolkit reports the pointer before it delivers the dragged data, and reports "leave"
// just before "drop"; the caller therefore passes "leave" on from the main loop's next turn,
// after a drop has already ended the drag here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pipeline/contract.hpp"

namespace zo::platform {

inline constexpr std::string_view kDragEnterEvent = "drag-enter";
inline constexpr std::string_view kDragOverEvent = "drag-over";
inline constexpr std::string_view kDragDropEvent = "drag-drop";
inline constexpr std::string_view kDragLeaveEvent = "drag-leave";

inline constexpr pipeline::EventSpec kDragEvents[] = {
    {kDragEnterEvent, "FileDragEvent"},
    {kDragOverEvent, "FileDragEvent"},
    {kDragDropEvent, "FileDragEvent"},
    {kDragLeaveEvent, "FileDragEvent"},
};

struct DragPosition {
  int x = 0;
  int y = 0;
};

struct DragEvent {
  std::string_view name;
  std::vector<std::string> paths;
  DragPosition position;

  nlohmann::ordered_json payload() const;
};

class DragTracker {
 public:
  // The pointer moved over the window; a motion after an ended drag begins a new one.
  std::optional<DragEvent> on_motion(DragPosition position);
  // The dragged data arrived, as local paths (empty when the drag carries no files).
  std::optional<DragEvent> on_files(std::vector<std::string> paths);
  std::optional<DragEvent> on_drop(DragPosition position);
  std::optional<DragEvent> on_leave();

 private:
  enum class Phase { idle, waiting_for_files, entered, ended };

  DragEvent event(std::string_view name) const;

  Phase phase_ = Phase::idle;
  std::vector<std::string> paths_;
  DragPosition position_;
};

// The local file paths of a "text/uri-list" drag; other URIs, and file URIs that name another
// host, are left out.
std::vector<std::string> local_paths_from_uris(const std::vector<std::string>& uris);

}  // namespace zo::platform
