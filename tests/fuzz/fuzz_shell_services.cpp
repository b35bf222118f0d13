// Fuzzes the shell services' arguments as the page sends them, through the dispatcher: the save
// dialog's options (title, default path, filters), the URL the opener is asked to open and the
// path to reveal. Only a URL inside the opener scope reaches the desktop, and only whole: an
// http(s), mailto or tel URL of at most 2,048 characters without blanks or control characters;
// a path is revealed only once the program wrote it (never here: nothing is written); the
// dialog gets options whose start folder is absolute and whose filter patterns match by
// extension. Every call is answered at once.
//
// Input: the service (first byte), then the arguments' JSON text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "pipeline/dispatcher.hpp"
#include "platform/opener_scope.hpp"
#include "platform/shell_services.hpp"

namespace {

using zo::pipeline::Reply;
using zo::pipeline::ReplyOutcome;
using zo::platform::SaveDialogOptions;

constexpr const char* kServices[] = {"plugin:dialog|save", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
                                     "plugin:app|name"};

bool starts_with_scheme(std::string_view url) {
  std::string lowered;
  for (const char c : url.substr(0, 8)) lowered.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return lowered.starts_with("http://") || lowered.starts_with("https://") || lowered.starts_with("mailto:") ||
         lowered.starts_with("tel:");
}

bool has_blank_or_control(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
  }
  return false;
}

class CheckingDesktop final : public zo::platform::DesktopServices {
 public:
  void show_save_dialog(SaveDialogOptions options, Reply reply) override {
    if (options.default_path) {
      const auto start = zo::platform::dialog_start(*options.default_path);
      if (start.folder) FUZZ_CHECK(start.folder->starts_with('/'));
    }
    for (const auto& filter : options.filters) {
      for (const auto& extension : filter.extensions) {
        const std::string pattern = zo::platform::extension_pattern(extension);
        FUZZ_CHECK(extension == "*" ? pattern == "*" : pattern.starts_with("*."));
      }
    }
    reply.ok(nullptr);
  }
  void open_url(std::string url, Reply reply) override {
    FUZZ_CHECK(!zo::platform::opener_url_refusal(url).has_value());
    FUZZ_CHECK(starts_with_scheme(url));
    FUZZ_CHECK(url.size() <= 4 * zo::platform::kMaxOpenedUrlCharacters && !has_blank_or_control(url));
    reply.ok(nullptr);
  }
  void reveal_item_in_dir(std::string, Reply) override { FUZZ_CHECK(false); }
};

struct Services {
  CheckingDesktop desktop;
  zo::platform::UserFileGrants grants;
  zo::AsyncRuntime runtime{1};
  std::unique_ptr<zo::pipeline::CommandDispatcher> dispatcher;

  Services() {
    std::vector<zo::pipeline::Route> routes;
    zo::pipeline::add_routes(routes, zo::platform::shell_services(),
                             std::make_shared<const zo::platform::ShellServiceEnv>(
                                 zo::platform::ShellServiceEnv{desktop, grants}));
    dispatcher = std::make_unique<zo::pipeline::CommandDispatcher>(runtime, std::move(routes));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static Services services;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qvd::Json args = qvd::Json::parse(text, nullptr, false);
  if (args.is_discarded()) return 0;
  std::optional<ReplyOutcome> answer;
  services.dispatcher->dispatch(kServices[data[0] % std::size(kServices)], std::move(args),
                                Reply([&answer](ReplyOutcome outcome) { answer = std::move(outcome); }));
  FUZZ_CHECK(answer.has_value());
  return 0;
}
