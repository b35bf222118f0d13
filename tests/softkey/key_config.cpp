/*
 * Builds KeyConfig values in two ways. The preset functions fill a fresh config with fixed values,
 * and the with_ methods copy an existing config, change the copy and return it, so the original
 * stays as it was and calls can be chained, as in ctap21().with_pin(...).with_bio_enrollment(...).
 * with_pin and with_bio_enrollment also edit the getInfo option list, to keep what the key reports
 * in step with its settings. They can do so only while `info` holds an InfoShape; a RawInfo is
 * fixed bytes and is left alone.
 */
#include "softkey/key_config.hpp"

#include <algorithm>

namespace softkey {

// Gives nullopt both when there is no option list and when the list lacks `name`. A listed false
// comes back as an optional holding false, so using the result as a condition tests presence, not
// the value.
std::optional<bool> InfoShape::option(std::string_view name) const {
  if (!options) return std::nullopt;
  for (const auto& [option_name, value] : *options) {
    if (option_name == name) return value;
  }
  return std::nullopt;
}

KeyConfig KeyConfig::with_pin(std::string new_pin) const {
  KeyConfig config = *this;
  config.pin = std::move(new_pin);
  if (auto* shape = std::get_if<InfoShape>(&config.info)) {
    if (!shape->options) shape->options.emplace();
    auto& options = *shape->options;
    // Only the first clientPin entry is looked up, the same one option() reads; a later repetition
    // keeps its value.
    const auto listed = std::find_if(options.begin(), options.end(), [](const auto& entry) { return entry.first == "clientPin"; });
    if (listed == options.end()) {
      // The presets that hold an InfoShape list clientPin as false already, so they take the other
      // branch and the entry keeps its place. Appending serves shapes that never listed it.
      options.emplace_back("clientPin", true);
    } else {
      listed->second = true;
    }
  }
  return config;
}

// Leaves the getInfo options alone. An empty set differs from an unset one: it is a stored value,
// so the options no longer decide which commands are answered.
KeyConfig KeyConfig::with_credential_management(std::set<std::uint8_t> commands) const {
  KeyConfig config = *this;
  config.credential_management_commands = std::move(commands);
  return config;
}

KeyConfig KeyConfig::with_bio_enrollment(std::set<std::uint8_t> commands) const {
  KeyConfig config = *this;
  if (auto* shape = std::get_if<InfoShape>(&config.info)) {
    if (!shape->options) shape->options.emplace();
    // Keys list options in canonical order (shorter names first), and clients check it.
    auto list = [&options = *shape->options](const std::string& name) {
      // A name already listed keeps both its place and its value, even if that value is true.
      const bool listed = std::any_of(options.begin(), options.end(), [&name](const auto& entry) { return entry.first == name; });
      if (listed) return;
      // Finds the first entry that sorts after `name`, by length and then by text, which needs a
      // list already in that order. In ctap21()'s list, uv goes between up and plat, and bioEnroll
      // between authnrCfg and clientPin. If no entry sorts later, end() makes the insertion an
      // append.
      const auto later = std::find_if(options.begin(), options.end(), [&name](const auto& entry) {
        return std::pair(entry.first.size(), entry.first) > std::pair(name.size(), name);
      });
      options.emplace(later, name, false);
    };
    if (commands.contains(0x09)) list("bioEnroll");
    if (commands.contains(0x40)) list("userVerificationMgmtPreview");
    if (!commands.empty()) list("uv");
  }
  // Moved last, because the checks above still read `commands`.
  config.bio_enrollment_commands = std::move(commands);
  return config;
}

KeyConfig KeyConfig::ctap20() {
  KeyConfig config;
  config.product = "Soft Key CTAP 2.0";
  config.serial = "SK20-0001";
  config.product_id = 0x0020;
  config.capabilities = kCapWink | kCapCbor;
  config.device_version = {2, 0, 4};
  InfoShape info;
  info.versions = {"U2F_V2", "FIDO_2_0"};
  info.extensions = std::vector<std::string>{"hmac-secret"};
  info.aaguid = {0x5f, 0x3b, 0x7c, 0x1e, 0x20, 0x20, 0x4d, 0x0a, 0x9b, 0x61, 0x0c, 0x2e, 0x51, 0x4e, 0x20, 0x01};
  // Kept in canonical order, which with_bio_enrollment relies on to find the insertion point.
  info.options = std::vector<std::pair<std::string, bool>>{{"rk", true}, {"up", true}, {"plat", false}, {"clientPin", false}};
  info.max_msg_size = 1200;
  info.pin_uv_auth_protocols = std::vector<std::uint64_t>{1};
  config.info = std::move(info);
  return config;
}

// Leaves credential_management_commands unset, so the credentialMgmtPreview option decides which
// of those commands are answered.
KeyConfig KeyConfig::ctap21_pre() {
  KeyConfig config;
  config.product = "Soft Key CTAP 2.1 PRE";
  config.serial = "SK21P-0001";
  config.product_id = 0x0021;
  config.capabilities = kCapWink | kCapCbor;
  config.device_version = {5, 2, 7};
  InfoShape info;
  info.versions = {"U2F_V2", "FIDO_2_0", "FIDO_2_1_PRE"};
  info.extensions = std::vector<std::string>{"credProtect", "hmac-secret"};
  info.aaguid = {0x5f, 0x3b, 0x7c, 0x1e, 0x21, 0x0e, 0x4d, 0x0a, 0x9b, 0x61, 0x0c, 0x2e, 0x51, 0x4e, 0x21, 0x0e};
  info.options = std::vector<std::pair<std::string, bool>>{
      {"rk", true}, {"up", true}, {"plat", false}, {"clientPin", false}, {"credentialMgmtPreview", true}};
  info.max_msg_size = 1200;
  info.pin_uv_auth_protocols = std::vector<std::uint64_t>{1};
  info.max_credential_count_in_list = 8;
  info.max_credential_id_length = 128;
  info.transports = std::vector<std::string>{"usb"};
  info.algorithms = std::vector<Algorithm>{{-7, "public-key"}, {-8, "public-key"}};
  config.info = std::move(info);
  return config;
}

KeyConfig KeyConfig::ctap21() {
  KeyConfig config;
  config.product = "Soft Key CTAP 2.1";
  config.serial = "SK21-0001";
  config.product_id = 0x0022;
  // Without U2F_V2 in its versions the key does not take U2F messages either.
  config.capabilities = kCapWink | kCapCbor | kCapNmsg;
  config.device_version = {1, 3, 0};
  InfoShape info;
  info.versions = {"FIDO_2_0", "FIDO_2_1"};
  info.extensions = std::vector<std::string>{"credProtect", "hmac-secret", "minPinLength"};
  info.aaguid = {0x5f, 0x3b, 0x7c, 0x1e, 0x21, 0x21, 0x4d, 0x0a, 0x9b, 0x61, 0x0c, 0x2e, 0x51, 0x4e, 0x21, 0x21};
  info.options = std::vector<std::pair<std::string, bool>>{
      {"rk", true},       {"up", true},          {"plat", false},          {"alwaysUv", false},
      {"credMgmt", true}, {"authnrCfg", true},   {"clientPin", false},     {"pinUvAuthToken", true},
      {"setMinPINLength", true}, {"makeCredUvNotRqd", true}};
  info.max_msg_size = 1200;
  // CTAP has a key list its protocols in order of preference, so the order matters: 2 is offered
  // ahead of 1.
  info.pin_uv_auth_protocols = std::vector<std::uint64_t>{2, 1};
  info.max_credential_count_in_list = 8;
  info.max_credential_id_length = 128;
  info.transports = std::vector<std::string>{"usb"};
  info.algorithms = std::vector<Algorithm>{{-7, "public-key"}, {-8, "public-key"}};
  info.force_pin_change = false;
  info.min_pin_length = 4;
  // The same version as device_version {1, 3, 0}, one byte for each part; change the two together.
  info.firmware_version = 0x010300;
  // Equals the default discoverable_capacity, the count for a key with nothing stored.
  info.remaining_discoverable_credentials = 25;
  config.info = std::move(info);
  return config;
}

// With a RawInfo inside, info_shape() returns null, and with_pin sets `pin` without touching any
// option.
KeyConfig KeyConfig::u2f_only() {
  KeyConfig config;
  config.product = "Soft Key U2F";
  config.serial = "SKU2F-0001";
  config.product_id = 0x0010;
  config.capabilities = kCapWink;
  config.device_version = {0, 4, 1};
  // Never sent: without the CBOR capability getInfo is not answered.
  config.info = RawInfo{};
  return config;
}

}  // namespace softkey
