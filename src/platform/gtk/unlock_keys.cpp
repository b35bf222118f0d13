#include "platform/gtk/unlock_keys.hpp"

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

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  const bool command_modifier = (event->state & kCommandModifiers) != 0 || is_command_modifier_key(event->keyval);
  static_cast<UnlockKeySequence*>(data)->on_key_press(key_value(event->keyval), command_modifier,
                                                      UnlockKeySequence::Clock::now());
  return FALSE;
}

}  // namespace

void watch_unlock_keys(GtkWidget* window, UnlockKeySequence& sequence) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), &sequence);
}

}  // namespace zo::platform
