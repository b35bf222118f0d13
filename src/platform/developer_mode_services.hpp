#pragma once
// The shell services that show and switch developer mode (shell_services.hpp). They run on the
// main loop, which also sees the window's key presses, so an unlock asked for right after its
// last key finds that key already recorded.

#include "pipeline/command.hpp"

namespace zo::platform {

struct ShellServiceEnv;

qvd::Result<pipeline::MainBody> developer_mode_status(pipeline::CommandArgs& args, const ShellServiceEnv& env);
qvd::Result<pipeline::MainBody> unlock_developer_mode(pipeline::CommandArgs& args, const ShellServiceEnv& env);
qvd::Result<pipeline::MainBody> lock_developer_mode(pipeline::CommandArgs& args, const ShellServiceEnv& env);

// What the unlock answers when the window did not see the keys typed.
inline constexpr std::string_view kUnlockKeysNotTypedText =
    "開発者モードは、ウィンドウでキーシーケンスを実際に入力したときだけ有効にできます";

}  // namespace zo::platform
