#pragma once
// The web view's end of the command channel and of the events.
//
// Commands: the page calls window.webkit.messageHandlers.zevrin.postMessage(message) with
// message = JSON.stringify({cmd, args}) and gets a promise of the JSON text of {ok: true, value}
// or {ok: false, error}. Text keeps the order of object members in both directions (WebKit
// hands objects across as hash maps); a message posted as anything but text is refused
// (posted_message.hpp). Events: the program calls the page's window.__zevrinEmit(name,
// payload), the payload parsed from JSON text inside the page, so its order is kept. Data
// always travels as arguments and values, never as script text.
//
// A message is outside input, read and refused as bridge_message.hpp says; the text WebKit
// hands over for it may carry a PIN and is wiped once read. After a large message or answer
// the heap's free memory goes back to the system (heap_return.hpp).

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "pipeline/command_channel.hpp"

namespace zo::platform {

// Registers the "zevrin" handler on `manager` and hands every well-formed message to `route`
// on the main loop; a malformed message is answered with an error text here.
void attach_command_channel(WebKitUserContentManager* manager, pipeline::CommandHandler route);

// Calls window.__zevrinEmit(name, JSON.parse(payload_json)) in the page, if the page has
// installed it. Main loop only.
void emit_to_page(WebKitWebView* view, const std::string& name, const std::string& payload_json);

}  // namespace zo::platform
