#pragma once
// The answer of a command whose subsystem is not in this build yet (the device service answers
// the same text for its request kinds not yet built).

#include <string_view>

namespace zo {

inline constexpr std::string_view kNotImplementedText = "この操作はまだ実装されていません。";

}  // namespace zo
