// Fuzzes the reading of a dragged "text/uri-list" into the local paths the page is told of.
//
// Each URI gives an absolute path or nothing: only file URIs of this machine (no host,
// "localhost" or this machine's name, as GLib's own URI parser reads the host) give a path,
// and a list gives exactly the paths its URIs give one by one, in order. The paths must also
// reach the page: its drag event serialises whatever they hold.
//
// Input: the URIs, one per line.

#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drag_tracker.hpp"

#include "fuzz_check.hpp"

namespace {

struct GFree {
  void operator()(void* data) const { g_free(data); }
};

// Whether GLib's URI parser reads the URI as a file URI of this machine.
bool names_local_file(const std::string& uri) {
  char* scheme = nullptr;
  char* host = nullptr;
  // The host decoded, as GLib's file URI reader decodes it; the rest left as it is.
  constexpr auto kFlags =
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);
  if (!g_uri_split(uri.c_str(), kFlags, &scheme, nullptr, &host, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    return false;
  }
  const std::unique_ptr<char, GFree> owned_scheme(scheme);
  const std::unique_ptr<char, GFree> owned_host(host);
  if (scheme == nullptr || g_ascii_strcasecmp(scheme, "file") != 0) return false;
  return host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

std::vector<std::string> lines(std::string_view input) {
  std::vector<std::string> split;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    split.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A URI reaches us as a C string, so it holds no NUL.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> uris = lines(input.c_str());

  std::vector<std::string> one_by_one;
  for (const std::string& uri : uris) {
    const std::vector<std::string> paths = zo::platform::local_paths_from_uris({uri});
    FUZZ_CHECK(paths.size() <= 1);
    if (paths.empty()) continue;
    FUZZ_CHECK(paths.front().starts_with('/') && names_local_file(uri));
    one_by_one.push_back(paths.front());
  }
  const std::vector<std::string> paths = zo::platform::local_paths_from_uris(uris);
  FUZZ_CHECK(paths == one_by_one);

  zo::platform::DragTracker tracker;
  static_cast<void>(tracker.on_motion({1, 2}));
  if (const auto entered = tracker.on_files(paths)) {
    static_cast<void>(entered->payload().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return 0;
}
