#pragma once
// The web view that shows the front end: its own web context (web process sandbox, the asset
// scheme, website data in the application's folders, automation when asked for), the command
// channel, and the policy that keeps the window on the program's own pages.

#include <webkit2/webkit2.h>

#include <string_view>

#include "pipeline/command_channel.hpp"
#include "platform/app_folders.hpp"
#include "platform/asset_table.hpp"

namespace zo::platform {

struct WebViewSetup {
  const AssetTable* assets = nullptr;
  AppFolders folders;
  std::string_view product_name;
  std::string_view version;
  // Lets WebKitWebDriver drive the view: the view is then made "controlled by automation"
  // and is the one an automation session's create-web-view receives.
  bool automation = false;
  pipeline::CommandHandler route;  // every message the page posts
};

// A new (floating) web view; nothing is loaded yet.
WebKitWebView* create_web_view(WebViewSetup setup);

}  // namespace zo::platform
