#pragma once
// The shell services as the Linux desktop provides them: GTK's native save dialog (the desktop
// portal's where one runs), the default handler for URLs, and the file manager's ShowItems
// call on the session bus for revealing a file. A test build's dialog may be answered by a
// preset path instead (testing/save_dialog_preset.hpp).

#include <gtk/gtk.h>

#include <functional>

#include "platform/shell_services.hpp"

namespace zo::platform {

class GtkDesktopServices final : public DesktopServices {
 public:
  // Dialogs are modal to the window `parent` answers when they open (none: not modal).
  explicit GtkDesktopServices(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  void show_save_dialog(SaveDialogOptions options, pipeline::Reply reply) override;
  void open_url(std::string url, pipeline::Reply reply) override;
  void reveal_item_in_dir(std::string path, pipeline::Reply reply) override;

 private:
  std::function<GtkWindow*()> parent_;
};

}  // namespace zo::platform
