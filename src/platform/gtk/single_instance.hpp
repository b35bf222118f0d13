#pragma once
// One program per profile. The first start owns the profile's name on the session bus
// (instance_id.hpp) through a GtkApplication; a later start asks it to bring its window to the
// front, handing on the desktop's startup token so that the window manager lets it, and ends.
// Without a session bus every start runs on its own: such a desktop offers no other way to find
// the first one, and the ledger's file lock still keeps their writes apart.
//
//   auto instance = SingleInstance::claim(identifier, product_name, data_folder);
//   if (instance->started_elsewhere()) return 0;   // the first start raises its window
//   Shell::build(context, options, *instance);     // the shell answers later starts

#include <filesystem>
#include <memory>
#include <string_view>

#include "qvd/result.hpp"

// GTK's own declaration; the header stays free of GTK for the many files that include the shell's.
typedef struct _GtkApplication GtkApplication;

namespace zo::platform {

class SingleInstance {
 public:
  // Names the program for the desktop, opens the display and claims the profile's name. Fails
  // with a text when no display can be opened.
  static qvd::Result<SingleInstance> claim(std::string_view identifier, std::string_view product_name,
                                           const std::filesystem::path& data_folder);

  // Whether another program of this profile runs: it was asked to raise its window.
  bool started_elsewhere() const { return started_elsewhere_; }
  // Emits "activate" on the main loop when a later start asks for the window.
  GtkApplication* application() const { return application_.get(); }

 private:
  SingleInstance(std::shared_ptr<GtkApplication> application, bool started_elsewhere)
      : application_(std::move(application)), started_elsewhere_(started_elsewhere) {}

  std::shared_ptr<GtkApplication> application_;  // released with g_object_unref
  bool started_elsewhere_ = false;
};

}  // namespace zo::platform
