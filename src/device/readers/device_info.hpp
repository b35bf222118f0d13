#pragma once
// The selected key's information as the application takes it from the device service and
// hands it to the page: 28 members in a fixed order, each of the type the page relies on. The
// device service fills it from the key; a reply that breaks the types below is unreadable as a
// whole, so the page never sees a value out of its range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::device {

struct DeviceInfoDto {
  bool connected = false;
  std::string product_name;
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  std::string protocol;  // "ctap2", or "u2f" for a key that answers only U2F
  bool supports_ctap2 = false;
  bool supports_u2f = false;
  std::optional<std::string> u2f_version;
  std::optional<std::uint8_t> ctaphid_protocol_version;
  std::optional<std::string> device_version;
  std::optional<std::uint8_t> capability_flags;
  std::vector<std::string> versions;
  std::string aaguid;  // hyphenated lower-case UUID; empty for a U2F-only key
  bool has_pin = false;
  std::optional<std::int32_t> pin_retries;
  std::optional<std::int32_t> uv_retries;
  bool supports_bio = false;
  bool supports_cred_mgmt = false;
  bool supports_resident_key = false;
  bool supports_user_presence = false;
  bool supports_user_verification = false;
  std::optional<std::uint64_t> max_msg_size;
  std::vector<std::string> extensions;
  std::optional<std::uint32_t> min_pin_length;
  std::optional<bool> force_pin_change;
  std::optional<bool> always_uv;
  bool supports_authnr_cfg = false;
  bool supports_set_min_pin_length = false;
  bool operator==(const DeviceInfoDto&) const = default;
};

// Calls member(name, field) for the 28 members in their order; the optional ones (std::optional
// fields) may be missing or null in a reply.
struct DeviceInfoMembers {
  template <class Info, class Member>
  void operator()(Info& info, Member&& member) const {
    member("connected", info.connected);
    member("productName", info.product_name);
    member("vid", info.vid);
    member("pid", info.pid);
    member("protocol", info.protocol);
    member("supportsCtap2", info.supports_ctap2);
    member("supportsU2f", info.supports_u2f);
    member("u2fVersion", info.u2f_version);
    member("ctaphidProtocolVersion", info.ctaphid_protocol_version);
    member("deviceVersion", info.device_version);
    member("capabilityFlags", info.capability_flags);
    member("versions", info.versions);
    member("aaguid", info.aaguid);
    member("hasPin", info.has_pin);
    member("pinRetries", info.pin_retries);
    member("uvRetries", info.uv_retries);
    member("supportsBio", info.supports_bio);
    member("supportsCredMgmt", info.supports_cred_mgmt);
    member("supportsResidentKey", info.supports_resident_key);
    member("supportsUserPresence", info.supports_user_presence);
    member("supportsUserVerification", info.supports_user_verification);
    member("maxMsgSize", info.max_msg_size);
    member("extensions", info.extensions);
    member("minPinLength", info.min_pin_length);
    member("forcePinChange", info.force_pin_change);
    member("alwaysUv", info.always_uv);
    member("supportsAuthnrCfg", info.supports_authnr_cfg);
    member("supportsSetMinPinLength", info.supports_set_min_pin_length);
  }
};

namespace readers {

// The service's getDeviceInfo reply: members of other names are skipped.
qvd::Result<DeviceInfoDto> device_info(const qvd::Json& reply);

}  // namespace readers

// Every one of the 28 members, in order, none as null.
qvd::Json to_json(const DeviceInfoDto& info);

}  // namespace zo::device
