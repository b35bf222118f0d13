#include "softkey/fixture_entries.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace softkey {
namespace {

using nlohmann::json;

qvd::Result<json> load(const std::filesystem::path& fixture_file) {
  std::ifstream in(fixture_file, std::ios::binary);
  if (!in) return qvd::fail("cannot read fixture file " + fixture_file.string());
  std::stringstream text;
  text << in.rdbuf();
  json document = json::parse(text.str(), nullptr, false);
  if (!document.is_array()) return qvd::fail("fixture file is not a JSON array: " + fixture_file.string());
  return document;
}

qvd::Result<json> find_entry(const std::filesystem::path& fixture_file, std::string_view entry_id) {
  auto document = load(fixture_file);
  if (!document) return document.failure();
  for (const auto& entry : *document) {
    if (entry.is_object() && entry.value("entryId", "") == entry_id) return entry;
  }
  return qvd::fail("no fixture entry " + std::string(entry_id));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

qvd::Result<std::vector<std::uint8_t>> hex_bytes(std::string_view hex) {
  std::string digits;
  std::copy_if(hex.begin(), hex.end(), std::back_inserter(digits), [](char c) { return c != '-'; });
  if (digits.size() % 2 != 0) return qvd::fail("odd number of hex digits");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hex_digit(digits[i]);
    const int low = hex_digit(digits[i + 1]);
    if (high < 0 || low < 0) return qvd::fail("not a hex digit in " + std::string(hex));
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

template <class T>
void read_optional(const json& entry, const char* name, std::optional<T>& target) {
  if (entry.contains(name)) target = entry.at(name).get<T>();
}

// A member the shape does not model, as the CBOR the key sent. The fixture file writes CBOR maps
// as JSON objects, so their keys are texts.
qvd::cbor::Value cbor_from_json(const json& value) {
  using qvd::cbor::Value;
  switch (value.type()) {
    case json::value_t::boolean: return Value::boolean(value.get<bool>());
    case json::value_t::number_unsigned: return Value(Value::Storage(qvd::cbor::Unsigned{value.get<std::uint64_t>()}));
    case json::value_t::number_integer: return Value::integer(value.get<std::int64_t>());
    case json::value_t::string: return Value::text(value.get<std::string>());
    case json::value_t::array: {
      qvd::cbor::Array items;
      for (const auto& item : value) items.push_back(cbor_from_json(item));
      return Value::array(std::move(items));
    }
    case json::value_t::object: {
      qvd::cbor::Map entries;
      for (const auto& [name, item] : value.items()) entries.emplace_back(Value::text(name), cbor_from_json(item));
      return Value::map(std::move(entries));
    }
    default: throw std::invalid_argument("fixture value has no CBOR form here: " + value.dump());
  }
}

void read_other_member(const std::string& name, const json& value, InfoShape& info) {
  const auto key = std::stoul(name.substr(0, name.find(' ')), nullptr, 16);
  switch (key) {
    case 0x0B: info.max_serialized_large_blob_array = value.get<std::uint64_t>(); return;
    case 0x11: info.preferred_platform_uv_attempts = value.get<std::uint64_t>(); return;
    case 0x13: {
      std::vector<std::pair<std::string, std::uint64_t>> certifications;
      for (const auto& pair : value) certifications.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::uint64_t>());
      info.certifications = std::move(certifications);
      return;
    }
    default: info.other_members.emplace_back(key, cbor_from_json(value)); return;
  }
}

InfoShape decode_members(const json& entry, const std::array<std::uint8_t, 16>& aaguid) {
  InfoShape info;
  info.versions = entry.at("versions").get<std::vector<std::string>>();
  read_optional(entry, "extensions", info.extensions);
  info.aaguid = aaguid;
  if (entry.contains("options")) {
    std::vector<std::pair<std::string, bool>> options;
    for (const auto& pair : entry.at("options")) options.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<bool>());
    info.options = std::move(options);
  }
  read_optional(entry, "maxMsgSize", info.max_msg_size);
  read_optional(entry, "pinUvAuthProtocols", info.pin_uv_auth_protocols);
  read_optional(entry, "maxCredentialCountInList", info.max_credential_count_in_list);
  read_optional(entry, "maxCredentialIdLength", info.max_credential_id_length);
  read_optional(entry, "transports", info.transports);
  if (entry.contains("algorithms")) {
    std::vector<Algorithm> algorithms;
    for (const auto& alg : entry.at("algorithms")) algorithms.push_back({alg.get<std::int64_t>(), "public-key"});
    info.algorithms = std::move(algorithms);
  }
  read_optional(entry, "forcePINChange", info.force_pin_change);
  read_optional(entry, "minPINLength", info.min_pin_length);
  read_optional(entry, "firmwareVersion", info.firmware_version);
  read_optional(entry, "maxCredBlobLength", info.max_cred_blob_length);
  read_optional(entry, "maxRPIDsForSetMinPINLength", info.max_rpids_for_set_min_pin_length);
  read_optional(entry, "uvModality", info.uv_modality);
  read_optional(entry, "remainingDiscoverableCredentials", info.remaining_discoverable_credentials);
  if (entry.contains("otherMembers")) {
    for (const auto& [name, value] : entry.at("otherMembers").items()) read_other_member(name, value, info);
  }
  return info;
}

std::uint8_t fixture_capabilities(const json& entry, const std::vector<std::string>& versions) {
  if (entry.contains("hidCapabilities")) {
    const auto& caps = entry.at("hidCapabilities");
    std::uint8_t flags = 0;
    if (caps.value("wink", false)) flags |= kCapWink;
    if (caps.value("cbor", false)) flags |= kCapCbor;
    if (!caps.value("msg", true)) flags |= kCapNmsg;
    return flags;
  }
  const bool speaks_u2f = std::find(versions.begin(), versions.end(), "U2F_V2") != versions.end();
  return static_cast<std::uint8_t>(kCapWink | kCapCbor | (speaks_u2f ? 0 : kCapNmsg));
}

std::uint16_t usb_id(const json& entry, const char* name, std::uint16_t fallback) {
  if (!entry.contains("usbIds")) return fallback;
  return static_cast<std::uint16_t>(std::stoul(entry.at("usbIds").at(name).get<std::string>(), nullptr, 16));
}

}  // namespace

qvd::Result<std::vector<std::string>> raw_fixture_ids(const std::filesystem::path& fixture_file) {
  auto document = load(fixture_file);
  if (!document) return document.failure();
  std::vector<std::string> ids;
  for (const auto& entry : *document) {
    if (entry.is_object() && entry.contains("rawHex")) ids.push_back(entry.value("entryId", ""));
  }
  return ids;
}

qvd::Result<InfoShape> fixture_decoded_info(const std::filesystem::path& fixture_file, std::string_view entry_id) {
  auto entry = find_entry(fixture_file, entry_id);
  if (!entry) return entry.failure();
  try {
    auto aaguid = hex_bytes(entry->at("aaguid").get<std::string>());
    if (!aaguid || aaguid->size() != 16) return qvd::fail("fixture aaguid is not 16 bytes: " + std::string(entry_id));
    std::array<std::uint8_t, 16> aaguid_bytes{};
    std::copy(aaguid->begin(), aaguid->end(), aaguid_bytes.begin());
    return decode_members(*entry, aaguid_bytes);
  } catch (const std::exception& error) {
    return qvd::fail("fixture entry " + std::string(entry_id) + ": " + error.what());
  }
}

qvd::Result<KeyConfig> KeyConfig::from_fixture(const std::filesystem::path& fixture_file, std::string_view entry_id) {
  auto entry = find_entry(fixture_file, entry_id);
  if (!entry) return entry.failure();
  if (!entry->contains("rawHex")) return qvd::fail("fixture entry has no raw reply: " + std::string(entry_id));
  try {
    auto raw = hex_bytes(entry->at("rawHex").get<std::string>());
    if (!raw) return raw.failure();
    const auto versions = entry->at("versions").get<std::vector<std::string>>();
    KeyConfig config;
    config.product = "Soft " + std::string(entry_id);
    config.serial = std::string(entry_id);
    config.vendor_id = usb_id(*entry, "vendorId", config.vendor_id);
    config.product_id = usb_id(*entry, "productId", 0x00F0);
    config.capabilities = fixture_capabilities(*entry, versions);
    config.device_version = {1, 0, 0};
    config.info = RawInfo{std::move(*raw)};
    return config;
  } catch (const std::exception& error) {
    return qvd::fail("fixture entry " + std::string(entry_id) + ": " + error.what());
  }
}

}  // namespace softkey
