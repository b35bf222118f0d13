#include "platform/developer_mode_services.hpp"

#include <string>

#include "platform/shell_services.hpp"

namespace zo::platform {
namespace {

std::string not_stored(const std::string& reason) { return "開発者モードの設定を保存できませんでした: " + reason; }

}  // namespace

using pipeline::CommandArgs;
using pipeline::MainBody;
using pipeline::Reply;

qvd::Result<MainBody> developer_mode_status(CommandArgs&, const ShellServiceEnv& env) {
  return MainBody([&mode = env.developer_mode](const Reply& reply) { reply.ok(mode.is_on()); });
}

// The sequence is used up whether or not developer mode was off, so one typing unlocks once.
qvd::Result<MainBody> unlock_developer_mode(CommandArgs&, const ShellServiceEnv& env) {
  return MainBody([&mode = env.developer_mode, &keys = env.unlock_keys](const Reply& reply) {
    if (!keys.take_typed_sequence(UnlockKeySequence::Clock::now())) {
      return reply.error(std::string(kUnlockKeysNotTypedText));
    }
    if (mode.is_on()) return reply.ok(false);
    if (qvd::Result<void> stored = mode.set(true); !stored) {
      return reply.error(not_stored(stored.error()));
    }
    reply.ok(true);
  });
}

qvd::Result<MainBody> lock_developer_mode(CommandArgs&, const ShellServiceEnv& env) {
  return MainBody([&mode = env.developer_mode](const Reply& reply) {
    if (qvd::Result<void> stored = mode.set(false); !stored) {
      return reply.error(not_stored(stored.error()));
    }
    reply.ok(nullptr);
  });
}

}  // namespace zo::platform
