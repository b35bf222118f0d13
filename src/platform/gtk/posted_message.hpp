#pragma once
// A command message as the page posted it to the script message handler, read into a
// CommandMessage (bridge_message.hpp). The page's bridge posts JSON text only; any other value
// is refused before WebKit converts it, since a large or deep object costs its conversion's
// memory (or WebKit's stack) before any limit could be looked at.

#include <jsc/jsc.h>

#include <cstddef>

#include "platform/bridge_message.hpp"
#include "qvd/result.hpp"

namespace zo::platform {

// The message, or its refusal: not_text for anything but a string, then the checks of
// bridge_message.hpp. The text WebKit hands over is wiped once read: it may carry a PIN.
qvd::Result<CommandMessage> read_posted_message(JSCValue* message);

// The length of a posted string in UTF-16 code units, at least the bytes its reading takes
// until it is refused; 0 for any other value.
std::size_t posted_length(JSCValue* message);

}  // namespace zo::platform
