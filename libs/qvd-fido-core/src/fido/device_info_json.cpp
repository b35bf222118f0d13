#include "qvd/device_info.hpp"

namespace qvd {

Json to_json(const DeviceInfoDto& info) {
  Json out = Json::object();
  out["connected"] = info.connected;
  out["productName"] = info.product_name;
  out["vid"] = info.vid;
  out["pid"] = info.pid;
  out["protocol"] = info.protocol;
  out["supportsCtap2"] = info.supports_ctap2;
  out["supportsU2f"] = info.supports_u2f;
  out["u2fVersion"] = or_null(info.u2f_version);
  out["ctaphidProtocolVersion"] = or_null(info.ctaphid_protocol_version);
  out["deviceVersion"] = or_null(info.device_version);
  out["capabilityFlags"] = or_null(info.capability_flags);
  out["versions"] = info.versions;
  out["aaguid"] = info.aaguid;
  out["hasPin"] = info.has_pin;
  out["pinRetries"] = or_null(info.pin_retries);
  out["uvRetries"] = or_null(info.uv_retries);
  out["supportsBio"] = info.supports_bio;
  out["supportsCredMgmt"] = info.supports_cred_mgmt;
  out["supportsResidentKey"] = info.supports_resident_key;
  out["supportsUserPresence"] = info.supports_user_presence;
  out["supportsUserVerification"] = info.supports_user_verification;
  out["maxMsgSize"] = or_null(info.max_msg_size);
  out["extensions"] = info.extensions;
  out["minPinLength"] = or_null(info.min_pin_length);
  out["forcePinChange"] = or_null(info.force_pin_change);
  out["alwaysUv"] = or_null(info.always_uv);
  out["supportsAuthnrCfg"] = info.supports_authnr_cfg;
  out["supportsSetMinPinLength"] = info.supports_set_min_pin_length;
  return out;
}

}  // namespace qvd
