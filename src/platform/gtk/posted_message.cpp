#include "platform/gtk/posted_message.hpp"

#include <memory>
#include <string_view>

#include <openssl/crypto.h>

#include "platform/gtk/gobject_ptr.hpp"

namespace zo::platform {
namespace {

// The posted text, held only while it is read. It may carry a PIN, so it is wiped before its
// memory goes back. WebKit hands it over in a buffer of its own that nothing else refers to,
// so it is wiped in place.
struct WipeAndRelease {
  void operator()(GBytes* bytes) const {
    gsize size = 0;
    auto* data = const_cast<gpointer>(g_bytes_get_data(bytes, &size));
    if (data != nullptr) OPENSSL_cleanse(data, size);
    g_bytes_unref(bytes);
  }
};
using PostedText = std::unique_ptr<GBytes, WipeAndRelease>;

std::string_view view_of(const PostedText& text) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
  return data == nullptr ? std::string_view() : std::string_view(data, size);
}

// The UTF-16 code units that valid UTF-8 text takes: two for a character beyond U+FFFF (a
// four-byte sequence), one for any other.
std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char byte : utf8) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value & 0xC0) != 0x80) units += value >= 0xF0 ? 2 : 1;
  }
  return units;
}

// A UTF-16 code unit takes at least one byte of UTF-8, so a string longer than the limit is
// refused before it is converted. WebKit's conversion ends early at a lone surrogate, so a
// text shorter than the string tells of one; text is never taken cut short.
double string_length(JSCValue* message) {
  const GObjectPtr<JSCValue> length(jsc_value_object_get_property(message, "length"));
  return jsc_value_to_double(length.get());
}

qvd::Result<PostedText> posted_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return refuse_message(MessageFault::not_text);
  const double units = string_length(message);
  if (units > static_cast<double>(kMaxCommandMessageBytes)) return refuse_message(MessageFault::too_large);
  PostedText text(jsc_value_to_string_as_bytes(message));
  if (!text) return refuse_message(MessageFault::invalid_json);
  if (g_bytes_get_size(text.get()) > kMaxCommandMessageBytes) return refuse_message(MessageFault::too_large);
  if (static_cast<double>(utf16_length(view_of(text))) < units) return refuse_message(MessageFault::lone_surrogate);
  return text;
}

}  // namespace

std::size_t posted_length(JSCValue* message) {
  if (!jsc_value_is_string(message)) return 0;
  const double units = string_length(message);
  return units > 0 ? static_cast<std::size_t>(units) : 0;
}

qvd::Result<CommandMessage> read_posted_message(JSCValue* message) {
  const qvd::Result<PostedText> text = posted_text(message);
  if (!text) return text.failure();
  return parse_command_message(view_of(*text));
}

}  // namespace zo::platform
