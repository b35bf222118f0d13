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

void open_url(std::string_view command, const Json& args, const pipeline::Reply& reply, DesktopServices& desktop) {
  auto url = text_argument(command, args, "url");
  if (!url) return reply.error(url.error());
  if (const std::optional<UrlRefusal> refusal = opener_url_refusal(*url)) {
    return reply.error("not allowed to open URL `" + qvd::quoted_prefix(*url) + "`: " + std::string(url_refusal_reason(*refusal)));
  }
  desktop.open_url(std::move(*url), reply);
}

void reveal_item_in_dir(std::string_view command, const Json& args, const pipeline::Reply& reply, DesktopServices& desktop,
                        const UserFileGrants& grants) {
  auto path = text_argument(command, args, "path");
  if (!path) return reply.error(path.error());
  if (!grants.was_written(*path)) {
    return reply.error("cannot reveal `" + qvd::quoted_prefix(*path) + "`: not a file the program wrote in this run");
  }
  desktop.reveal_item_in_dir(std::move(*path), reply);
}

// The path the dialog answers may be written from now on; the page gets the answer unchanged.
void save_dialog(const Json& args, const pipeline::Reply& reply, DesktopServices& desktop, UserFileGrants& grants) {
  auto options = parse_save_dialog_options(args);
  if (!options) return reply.error(options.error());
  desktop.show_save_dialog(std::move(*options), pipeline::Reply([reply, &grants](pipeline::ReplyOutcome outcome) {
                             if (!outcome.ok) return reply.error(std::move(outcome.error));
                             if (outcome.value.is_string()) grants.allow_writing(outcome.value.get<std::string>());
                             reply.ok(std::move(outcome.value));
                           }));
}

}  // namespace

bool is_shell_service(std::string_view command) { return command.starts_with(kShellServicePrefix); }

void call_shell_service(std::string_view command, const Json& args, const pipeline::Reply& reply, DesktopServices& desktop,
                        UserFileGrants& grants) {
  if (command == "plugin:app|name") return reply.ok(std::string(kProductName));
  if (command == "plugin:app|version") return reply.ok(std::string(kVersion));
  if (command == "plugin:dialog|save") return save_dialog(args, reply, desktop, grants);
  if (command == "plugin:opener|open_url") return open_url(command, args, reply, desktop);
  if (command == "plugin:opener|reveal_item_in_dir") return reveal_item_in_dir(command, args, reply, desktop, grants);
  reply.error("shell service `" + qvd::quoted_prefix(command) + "` is not available");
}

}  // namespace zo::platform
