#pragma once
// The ledger's record of one registered security key, and keys.json's root object. Members in
// the order the file and the command answers write them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zo::ledger {

// Custom-field id to the value stored under it, in ascending byte order of the ids. A value is
// any JSON value; a number read as an integer that fits 64 bits stays an integer, any other
// number is a double (as validation stores every number field's value).
using CustomFieldValues = nlohmann::json::object_t;

struct RegisteredKeyRecord {
  std::string id;
  std::string credential_id;       // the anchor credential's id, lower-case hexadecimal
  std::string protocol = "ctap2";  // "ctap2", or "u2f" for an anchor made over U2F
  std::string rp_id;
  std::string nickname;
  std::string color_tag;
  std::string memo;
  std::vector<std::string> tags;
  std::string product_name;
  std::string aaguid;
  std::string registered_at;  // RFC 3339 texts, kept as they are
  std::string last_connected_at;
  std::optional<std::string> updated_at;
  CustomFieldValues custom_fields;

  bool operator==(const RegisteredKeyRecord&) const = default;
};

struct KeyStoreFile {
  std::uint32_t version = 1;  // every writer writes 1; readers drop it
  std::vector<RegisteredKeyRecord> keys;
};

}  // namespace zo::ledger
