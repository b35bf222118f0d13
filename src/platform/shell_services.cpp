#include "platform/shell_services.hpp"

#include "platform/app_identity.hpp"
#include "platform/developer_mode_services.hpp"
#include "platform/opener_scope.hpp"
#include "qvd/playground_rp.hpp"
#include "qvd/text.hpp"

namespace zo::platform {
namespace {

using pipeline::CommandArgs;
using pipeline::MainBody;
using pipeline::Reply;
using pipeline::ReplyOutcome;
namespace arg = pipeline::arg;

qvd::Result<MainBody> app_name(CommandArgs&, const ShellServiceEnv&) {
  return MainBody([](const Reply& reply) { reply.ok(std::string(kProductName)); });
}

qvd::Result<MainBody> app_version(CommandArgs&, const ShellServiceEnv&) {
  return MainBody([](const Reply& reply) { reply.ok(std::string(kVersion)); });
}

qvd::Result<MainBody> playground_rp_id(CommandArgs&, const ShellServiceEnv&) {
  return MainBody([](const Reply& reply) { reply.ok(std::string(qvd::playground_rp_id())); });
}

// The path the dialog answers may be written from now on; the page gets the answer unchanged.
qvd::Result<MainBody> save_dialog(CommandArgs& args, const ShellServiceEnv& env) {
  auto options = read_save_dialog_options(args);
  if (!options) return options.failure();
  return MainBody([&desktop = env.desktop, &grants = env.grants, options = std::move(*options)](const Reply& reply) {
    desktop.show_save_dialog(options, Reply([reply, &grants](ReplyOutcome outcome) {
                               if (!outcome.ok) return reply.error(std::move(outcome.error));
                               if (outcome.value.is_string()) grants.allow_writing(outcome.value.get<std::string>());
                               reply.ok(std::move(outcome.value));
                             }));
  });
}

qvd::Result<MainBody> open_url(CommandArgs& args, const ShellServiceEnv& env) {
  auto url = args.text("url");
  if (!url) return url.failure();
  return MainBody([&desktop = env.desktop, url = std::move(*url)](const Reply& reply) {
    if (const std::optional<UrlRefusal> refusal = opener_url_refusal(url)) {
      return reply.error("not allowed to open URL `" + qvd::quoted_prefix(url) + "`: " +
                         std::string(url_refusal_reason(*refusal)));
    }
    desktop.open_url(url, reply);
  });
}

qvd::Result<MainBody> reveal_item_in_dir(CommandArgs& args, const ShellServiceEnv& env) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return MainBody([&desktop = env.desktop, &grants = env.grants, path = std::move(*path)](const Reply& reply) {
    if (!grants.was_written(path)) {
      return reply.error("cannot reveal `" + qvd::quoted_prefix(path) + "`: not a file the program wrote in this run");
    }
    desktop.reveal_item_in_dir(path, reply);
  });
}

}  // namespace

const std::vector<ShellService>& shell_services() {
  constexpr auto kExpected = pipeline::RejectionForm::expected;
  static const std::vector<ShellService> table = {
      {"plugin:app|name", {}, app_name, kExpected},
      {"plugin:app|version", {}, app_version, kExpected},
      {"plugin:app|playground_rp_id", {}, playground_rp_id, kExpected},
      {"plugin:dialog|save",
       {arg::optional_text("title"), arg::optional_text("defaultPath"),
        arg::optional_value("filters", kFileFiltersShape)},
       save_dialog,
       kExpected},
      {"plugin:opener|open_url", {arg::text("url")}, open_url, kExpected},
      {"plugin:opener|reveal_item_in_dir", {arg::text("path")}, reveal_item_in_dir, kExpected},
      {"plugin:devmode|status", {}, developer_mode_status, kExpected},
      {"plugin:devmode|unlock", {}, unlock_developer_mode, kExpected},
      {"plugin:devmode|lock", {}, lock_developer_mode, kExpected},
  };
  return table;
}

}  // namespace zo::platform
