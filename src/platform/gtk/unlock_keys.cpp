#include "platform/gtk/unlock_keys.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zo::platform {
namespace {

constexpr GdkModifierType kCommandModifiers =
    static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK);

bool is_command_modifier_key(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Control_L: case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L: case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L: case GDK_KEY_Super_R:
      return true;
    default:
      return false;
  }
}

// The key's value as the page's key events name it: the character a key types ("q", "Q"), else
// the key's name ("Home"); the keypad's editing keys are named as the main ones.
std::string key_value(guint keyval) {
  const gunichar character = gdk_keyval_to_unicode(keyval);
  if (character != 0 && g_unichar_isprint(character)) {
    gchar utf8[8] = {};
    return std::string(utf8, static_cast<std::size_t>(g_unichar_to_utf8(character, utf8)));
  }
  const gchar* name = gdk_keyval_name(keyval);
  std::string_view value = name != nullptr ? name : "";
  if (value.starts_with("KP_")) value.remove_prefix(3);
  return std::string(value);
}

// WebKit hands a key press the page did not handle back to the window, so the window sees it a
// second time, possibly after later keys. A press is known by its X server time and key: two
// presses of the same key never share a millisecond.
class SeenPresses {
 public:
  bool first_time(const GdkEventKey& event) {
    const Press press{event.time, event.hardware_keycode};
    if (std::find(seen_.begin(), seen_.end(), press) != seen_.end()) return false;
    seen_[next_] = press;
    next_ = (next_ + 1) % seen_.size();
    return true;
  }

 private:
  struct Press {
    guint32 time = 0;
    guint16 keycode = 0;
    bool operator==(const Press&) const = default;
  };
  std::array<Press, 32> seen_{};
  std::size_t next_ = 0;
};

struct KeyWatch {
  UnlockKeySequence& sequence;
  SeenPresses seen;
};

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* watch = static_cast<KeyWatch*>(data);
  if (!watch->seen.first_time(*event)) return FALSE;
  const bool command_modifier = (event->state & kCommandModifiers) != 0 || is_command_modifier_key(event->keyval);
  watch->sequence.on_key_press(key_value(event->keyval), command_modifier, UnlockKeySequence::Clock::now());
  return FALSE;
}

}  // namespace

void watch_unlock_keys(GtkWidget* window, UnlockKeySequence& sequence) {
  auto* watch = new KeyWatch{sequence, {}};
  g_signal_connect_data(
      window, "key-press-event", G_CALLBACK(on_key_press), watch,
      [](gpointer data, GClosure*) { delete static_cast<KeyWatch*>(data); }, GConnectFlags(0));
}

}  // namespace zo::platform
