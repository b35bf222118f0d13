#include "platform/shell_services.hpp"

#include "platform/app_identity.hpp"
#include "platform/opener_scope.hpp"
#include "qvd/text.hpp"

namespace zo::platform {
namespace {

using Json = nlohmann::ordered_json;

// The one text argument `key`, or an error text naming it.
qvd::Result<std::string> text_argument(std::string_view command, const Json& args, std::string_view key) {
  const auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end() || !found->is_string()) {
    return qvd::fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                     "`: expected a string");
  }
  return found->get<std::string>();
}

void open_url(std::string_view command, const Json& args, const Reply& reply, DesktopServices& desktop) {
  auto url = text_argument(command, args, "url");
  if (!url) return reply.error(url.error());
  if (!opener_url_allowed(*url)) {
    return reply.error("not allowed to open URL `" + *url + "`: only mailto:, tel:, http:// and https:// URLs are opened");
  }
  desktop.open_url(std::move(*url), reply);
}

void reveal_item_in_dir(std::string_view command, const Json& args, const Reply& reply, DesktopServices& desktop) {
  auto path = text_argument(command, args, "path");
  if (!path) return reply.error(path.error());
  if (!path->starts_with('/')) return reply.error("cannot reveal `" + *path + "`: not an absolute path");
  desktop.reveal_item_in_dir(std::move(*path), reply);
}

void save_dialog(const Json& args, const Reply& reply, DesktopServices& desktop) {
  auto options = parse_save_dialog_options(args);
  if (!options) return reply.error(options.error());
  desktop.show_save_dialog(std::move(*options), reply);
}

}  // namespace

bool is_shell_service(std::string_view command) { return command.starts_with(kShellServicePrefix); }

void call_shell_service(std::string_view command, const Json& args, const Reply& reply, DesktopServices& desktop) {
  if (command == "plugin:app|name") return reply.ok(std::string(kProductName));
  if (command == "plugin:app|version") return reply.ok(std::string(kVersion));
  if (command == "plugin:dialog|save") return save_dialog(args, reply, desktop);
  if (command == "plugin:opener|open_url") return open_url(command, args, reply, desktop);
  if (command == "plugin:opener|reveal_item_in_dir") return reveal_item_in_dir(command, args, reply, desktop);
  reply.error("shell service `" + qvd::quoted_prefix(command) + "` is not available");
}

}  // namespace zo::platform
