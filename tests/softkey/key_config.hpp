#pragma once
// What a software key is: its HID identity, its CTAPHID channel-allocation answer and the
// getInfo reply it sends. Presets model the shapes real keys of each protocol generation send.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"
#include "softkey/ctaphid_wire.hpp"

namespace softkey {

struct Algorithm {
  std::int64_t alg = -7;
  std::string type = "public-key";
  bool operator==(const Algorithm&) const = default;
};

// The authenticatorGetInfo members a key reports. Options are an ordered list because real keys
// send them in their own order and some repeat a name; they are encoded exactly as listed.
struct InfoShape {
  std::vector<std::string> versions;                                   // 0x01
  std::optional<std::vector<std::string>> extensions;                  // 0x02
  std::array<std::uint8_t, 16> aaguid{};                               // 0x03
  std::optional<std::vector<std::pair<std::string, bool>>> options;    // 0x04
  std::optional<std::uint64_t> max_msg_size;                           // 0x05
  std::optional<std::vector<std::uint64_t>> pin_uv_auth_protocols;     // 0x06
  std::optional<std::uint64_t> max_credential_count_in_list;           // 0x07
  std::optional<std::uint64_t> max_credential_id_length;               // 0x08
  std::optional<std::vector<std::string>> transports;                  // 0x09
  std::optional<std::vector<Algorithm>> algorithms;                    // 0x0A
  std::optional<std::uint64_t> max_serialized_large_blob_array;        // 0x0B
  std::optional<bool> force_pin_change;                                // 0x0C
  std::optional<std::uint64_t> min_pin_length;                         // 0x0D
  std::optional<std::uint64_t> firmware_version;                       // 0x0E
  std::optional<std::uint64_t> max_cred_blob_length;                   // 0x0F
  std::optional<std::uint64_t> max_rpids_for_set_min_pin_length;       // 0x10
  std::optional<std::uint64_t> preferred_platform_uv_attempts;         // 0x11
  std::optional<std::uint64_t> uv_modality;                            // 0x12
  std::optional<std::vector<std::pair<std::string, std::uint64_t>>> certifications;  // 0x13
  std::optional<std::uint64_t> remaining_discoverable_credentials;     // 0x14
  // Members this shape does not model (newer keys send 0x15 and up), carried through as sent.
  std::vector<std::pair<std::uint64_t, qvd::cbor::Value>> other_members;

  // The first value listed under `name`, as a client that keeps the first of duplicates reads it.
  std::optional<bool> option(std::string_view name) const;
  bool operator==(const InfoShape&) const = default;
};

// A getInfo reply given as the bytes a real key sent (status byte not included).
struct RawInfo {
  std::vector<std::uint8_t> cbor;
  bool operator==(const RawInfo&) const = default;
};

struct DeviceVersion {
  std::uint8_t major = 1;
  std::uint8_t minor = 0;
  std::uint8_t build = 0;
  bool operator==(const DeviceVersion&) const = default;
};

// What a fingerprint sensor reports (getFingerprintSensorInfo) and how it keeps templates.
struct FingerprintSensorShape {
  std::optional<std::uint64_t> fingerprint_kind = 1;  // 1 touch, 2 swipe; unset: not reported
  // maxCaptureSamplesRequiredForEnroll, also the good samples one enrolment takes (4 when unset:
  // not reported).
  std::optional<std::uint64_t> max_capture_samples = 4;
  // maxTemplateFriendlyName, the longest name in bytes the key keeps (0: none); unset: not
  // reported, and names of any length are kept.
  std::optional<std::uint64_t> max_template_friendly_name = 15;
  // What enumerateEnrollments answers with nothing enrolled: CTAP2_ERR_INVALID_OPTION, as CTAP
  // 2.1 says, or CTAP2_ERR_NO_CREDENTIALS, as some keys answer.
  std::uint8_t empty_enumeration_status = 0x2C;
  // Templates the key has room for; enrollBegin beyond answers CTAP2_ERR_FP_DATABASE_FULL.
  std::size_t template_capacity = 5;
  bool operator==(const FingerprintSensorShape&) const = default;
};

// The PIN a key starts with when its getInfo says clientPin true and no PIN was given.
inline constexpr std::string_view kDefaultPin = "1234";

struct KeyConfig {
  // HID identity.
  std::string product;  // may be empty
  std::string serial;
  std::uint16_t vendor_id = 0x1209;
  std::uint16_t product_id = 0x0001;
  std::uint16_t usage_page = 0xF1D0;
  std::uint16_t usage = 0x01;
  std::string path;  // set by the backend when the key is plugged

  // Channel allocation.
  std::uint8_t capabilities = kCapWink | kCapCbor;
  std::uint8_t protocol_version = 2;
  DeviceVersion device_version;

  std::variant<InfoShape, RawInfo> info;

  // Its reads deliver 65 bytes, a 0 report id in front, as some platforms do.
  bool reads_with_report_id = false;
  // How long the key waits for the next continuation packet of a request.
  std::chrono::milliseconds message_timeout{500};
  // How long a request that needs a touch waits for one before it answers
  // CTAP2_ERR_USER_ACTION_TIMEOUT.
  std::chrono::milliseconds touch_timeout{30000};

  // The key's state as it comes from the factory, or as a test presets it. getInfo gives the rest:
  // clientPin true (a PIN is set: `pin`, else kDefaultPin), alwaysUv, forcePINChange and
  // minPINLength are the key's starting settings.
  std::optional<std::string> pin;
  int pin_retries = 8;
  int uv_retries = 8;
  // Discoverable credentials the key has room for, stored ones included.
  std::size_t discoverable_capacity = 25;
  // The credential-management commands the key answers (0x0A, 0x41); any other answers
  // CTAP1_ERR_INVALID_COMMAND. Unset: as getInfo's options say, credMgmt giving both (keys of
  // CTAP 2.1 still answer older clients) and credentialMgmtPreview giving 0x41.
  std::optional<std::set<std::uint8_t>> credential_management_commands;
  // The bio-enrollment commands the key answers (0x09, 0x40); any other answers
  // CTAP1_ERR_INVALID_COMMAND. Unset: as getInfo's options say, bioEnroll giving both (keys of
  // CTAP 2.1 still answer older clients) and userVerificationMgmtPreview giving 0x40.
  std::optional<std::set<std::uint8_t>> bio_enrollment_commands;
  FingerprintSensorShape fingerprint_sensor;
  // U2F register requests with a P1 other than 0x00 are answered 0x6A86 (incorrect P1/P2), as
  // keys that know only the P1 of the U2F 1.0 documents do.
  bool u2f_register_needs_p1_zero = false;

  // Credentials and assertions. The attestation statement of new credentials: packed, signed by
  // an attestation key whose certificate the test root issued (attestation_certificate.hpp);
  // packed self attestation, signed by the new credential; or none.
  enum class Attestation { Packed, Self, None };
  Attestation attestation = Attestation::Packed;
  // An assertion leaves out the credential when the allow list held exactly one id, as some keys do.
  bool omits_credential_of_single_allowed_id = false;
  // An exclude or allow list longer than getInfo's maxCredentialCountInList is read up to that
  // count and the rest ignored, as some keys do, instead of refused with CTAP2_ERR_LIMIT_EXCEEDED.
  bool ignores_ids_past_list_limit = false;
  // What a clientPIN subcommand the key does not know answers: CTAP2_ERR_INVALID_SUBCOMMAND, or
  // CTAP1_ERR_OTHER (0x7F), as a CTAP 2.1-PRE firmware answers getPinUvAuthTokenUsing...
  std::uint8_t unknown_client_pin_subcommand_status = 0x3E;
  // The user is verified (a PIN token or built-in UV is taken as usual) but the UV flag of the
  // authenticator data stays clear, as a faulty key could answer.
  bool leaves_uv_flag_clear = false;

  bool has_capability(std::uint8_t flag) const { return (capabilities & flag) != 0; }
  // The same key with `pin` set (and getInfo's clientPin option true).
  KeyConfig with_pin(std::string pin) const;
  KeyConfig with_credential_management(std::set<std::uint8_t> commands) const;
  // The same key with a fingerprint sensor answering `commands` (0x09 lists the option bioEnroll,
  // 0x40 userVerificationMgmtPreview, either the option uv: false until a finger is enrolled).
  KeyConfig with_bio_enrollment(std::set<std::uint8_t> commands) const;
  // The typed getInfo when the key was configured with one.
  const InfoShape* info_shape() const { return std::get_if<InfoShape>(&info); }

  static KeyConfig ctap20();
  static KeyConfig ctap21_pre();
  static KeyConfig ctap21();
  // Speaks U2F only: no CBOR capability, so CTAPHID_CBOR is an invalid command.
  static KeyConfig u2f_only();
  // A key answering getInfo with the raw reply of a real key from the fixture file
  // (real-getinfo.json); only entries that carry rawHex can be used.
  static qvd::Result<KeyConfig> from_fixture(const std::filesystem::path& fixture_file, std::string_view entry_id);
};

}  // namespace softkey
