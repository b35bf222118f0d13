#pragma once
// CTAP status bytes as the core writes them: their CTAP error names, the "0x" forms, and the
// failure the CTAP2 client answers a non-zero status with ("0x31 CTAP2_ERR_PIN_INVALID").
// Everything here is constexpr, so the failure rules take their needles from the same table
// the producers write with: a needle cannot drift away from the text it is meant to find.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kStatusOk = 0x00;

// The statuses the core's own rules and texts name.
inline constexpr std::uint8_t kErrLimitExceeded = 0x15;
inline constexpr std::uint8_t kErrCredentialExcluded = 0x19;
inline constexpr std::uint8_t kErrOperationDenied = 0x27;
inline constexpr std::uint8_t kErrInvalidOption = 0x2C;
inline constexpr std::uint8_t kErrNoCredentials = 0x2E;
inline constexpr std::uint8_t kErrUserActionTimeout = 0x2F;
inline constexpr std::uint8_t kErrNotAllowed = 0x30;
inline constexpr std::uint8_t kErrPinInvalid = 0x31;
inline constexpr std::uint8_t kErrPinBlocked = 0x32;
inline constexpr std::uint8_t kErrPinAuthBlocked = 0x34;
inline constexpr std::uint8_t kErrPinNotSet = 0x35;
inline constexpr std::uint8_t kErrPinRequired = 0x36;
inline constexpr std::uint8_t kErrRequestTooLarge = 0x39;
inline constexpr std::uint8_t kErrActionTimeout = 0x3A;
inline constexpr std::uint8_t kErrUpRequired = 0x3B;
inline constexpr std::uint8_t kErrUvBlocked = 0x3C;
inline constexpr std::uint8_t kErrUvInvalid = 0x3F;

namespace status_table {

struct NamedStatus {
  std::uint8_t status;
  std::string_view name;
};

inline constexpr NamedStatus kNamedStatuses[] = {
    {0x00, "CTAP2_OK"},
    {0x01, "CTAP1_ERR_INVALID_COMMAND"},
    {0x02, "CTAP1_ERR_INVALID_PARAMETER"},
    {0x03, "CTAP1_ERR_INVALID_LENGTH"},
    {0x04, "CTAP1_ERR_INVALID_SEQ"},
    {0x05, "CTAP1_ERR_TIMEOUT"},
    {0x06, "CTAP1_ERR_CHANNEL_BUSY"},
    {0x0A, "CTAP1_ERR_LOCK_REQUIRED"},
    {0x0B, "CTAP1_ERR_INVALID_CHANNEL"},
    {0x11, "CTAP2_ERR_CBOR_UNEXPECTED_TYPE"},
    {0x12, "CTAP2_ERR_INVALID_CBOR"},
    {0x13, "CTAP2_ERR_INVALID_CBOR_TYPE"},
    {0x14, "CTAP2_ERR_MISSING_PARAMETER"},
    {0x15, "CTAP2_ERR_LIMIT_EXCEEDED"},
    {0x16, "CTAP2_ERR_UNSUPPORTED_EXTENSION"},
    {0x17, "CTAP2_ERR_FP_DATABASE_FULL"},
    {0x18, "CTAP2_ERR_LARGE_BLOB_STORAGE_FULL"},
    {0x19, "CTAP2_ERR_CREDENTIAL_EXCLUDED"},
    {0x21, "CTAP2_ERR_PROCESSING"},
    {0x22, "CTAP2_ERR_INVALID_CREDENTIAL"},
    {0x23, "CTAP2_ERR_USER_ACTION_PENDING"},
    {0x24, "CTAP2_ERR_OPERATION_PENDING"},
    {0x25, "CTAP2_ERR_NO_OPERATIONS"},
    {0x26, "CTAP2_ERR_UNSUPPORTED_ALGORITHM"},
    {0x27, "CTAP2_ERR_OPERATION_DENIED"},
    {0x28, "CTAP2_ERR_KEY_STORE_FULL"},
    {0x29, "CTAP2_ERR_NOT_BUSY"},
    {0x2A, "CTAP2_ERR_NO_OPERATION_PENDING"},
    {0x2B, "CTAP2_ERR_UNSUPPORTED_OPTION"},
    {0x2C, "CTAP2_ERR_INVALID_OPTION"},
    {0x2D, "CTAP2_ERR_KEEPALIVE_CANCEL"},
    {0x2E, "CTAP2_ERR_NO_CREDENTIALS"},
    {0x2F, "CTAP2_ERR_USER_ACTION_TIMEOUT"},
    {0x30, "CTAP2_ERR_NOT_ALLOWED"},
    {0x31, "CTAP2_ERR_PIN_INVALID"},
    {0x32, "CTAP2_ERR_PIN_BLOCKED"},
    {0x33, "CTAP2_ERR_PIN_AUTH_INVALID"},
    {0x34, "CTAP2_ERR_PIN_AUTH_BLOCKED"},
    {0x35, "CTAP2_ERR_PIN_NOT_SET"},
    {0x36, "CTAP2_ERR_PIN_REQUIRED"},
    {0x37, "CTAP2_ERR_PIN_POLICY_VIOLATION"},
    {0x38, "CTAP2_ERR_PIN_TOKEN_EXPIRED"},
    {0x39, "CTAP2_ERR_REQUEST_TOO_LARGE"},
    {0x3A, "CTAP2_ERR_ACTION_TIMEOUT"},
    {0x3B, "CTAP2_ERR_UP_REQUIRED"},
    {0x3C, "CTAP2_ERR_UV_BLOCKED"},
    {0x3D, "CTAP2_ERR_INTEGRITY_FAILURE"},
    {0x3E, "CTAP2_ERR_INVALID_SUBCOMMAND"},
    {0x3F, "CTAP2_ERR_UV_INVALID"},
    {0x40, "CTAP2_ERR_UNAUTHORIZED_PERMISSION"},
    {0x7F, "CTAP1_ERR_OTHER"},
    {0xDF, "CTAP2_ERR_SPEC_LAST"},
    {0xE0, "CTAP2_ERR_EXTENSION_FIRST"},
    {0xEF, "CTAP2_ERR_EXTENSION_LAST"},
    {0xF0, "CTAP2_ERR_VENDOR_FIRST"},
    {0xFF, "CTAP2_ERR_VENDOR_LAST"},
};

constexpr std::array<std::string_view, 256> build_names() {
  std::array<std::string_view, 256> names{};
  for (std::size_t status = 0; status < names.size(); ++status) {
    if (status > 0xE0 && status < 0xEF) {
      names[status] = "CTAP2_ERR_EXTENSION";
    } else if (status > 0xF0 && status < 0xFF) {
      names[status] = "CTAP2_ERR_VENDOR";
    } else {
      names[status] = "CTAP2_ERR_UNASSIGNED";
    }
  }
  for (const NamedStatus& named : kNamedStatuses) names[named.status] = named.name;
  return names;
}

inline constexpr std::array<std::string_view, 256> kNames = build_names();

inline constexpr std::size_t kHexFormSize = 4;  // "0x" and two digits
using HexForm = std::array<char, kHexFormSize>;

constexpr std::array<HexForm, 256> build_hex_forms(const char* digits) {
  std::array<HexForm, 256> forms{};
  for (std::size_t status = 0; status < forms.size(); ++status) {
    forms[status] = {'0', 'x', digits[status >> 4], digits[status & 0x0F]};
  }
  return forms;
}

inline constexpr std::array<HexForm, 256> kUpperHex = build_hex_forms("0123456789ABCDEF");
inline constexpr std::array<HexForm, 256> kLowerHex = build_hex_forms("0123456789abcdef");

}  // namespace status_table

// The CTAP error name of a status byte. Names follow CTAP 2.1; where 2.1 reserves a code that
// CTAP 2.0 keys still send (0x16, 0x29, 0x2A, 0x38) the 2.0 name is kept, 0x13 is named
// CTAP2_ERR_INVALID_CBOR_TYPE like the core's own status texts, and 0x36 keeps the name
// CTAP2_ERR_PIN_REQUIRED (2.1 calls it PUAT_REQUIRED) because the failure rules look for it.
// The extension and vendor ranges are named by range: CTAP2_ERR_EXTENSION_FIRST (0xE0),
// CTAP2_ERR_EXTENSION (0xE1-0xEE), CTAP2_ERR_EXTENSION_LAST (0xEF), and CTAP2_ERR_VENDOR_FIRST,
// CTAP2_ERR_VENDOR, CTAP2_ERR_VENDOR_LAST for 0xF0-0xFF. Any other value is
// CTAP2_ERR_UNASSIGNED.
constexpr std::string_view ctap_status_name(std::uint8_t status) { return status_table::kNames[status]; }

// "0x" and two upper-case digits, e.g. "0x3F": how the client and format_ctap_response_status
// write a status.
constexpr std::string_view status_hex(std::uint8_t status) {
  return {status_table::kUpperHex[status].data(), status_table::kHexFormSize};
}

// "0x" and two lower-case digits, e.g. "0x3f", as the anchor registration's text writes it.
constexpr std::string_view status_hex_lower(std::uint8_t status) {
  return {status_table::kLowerHex[status].data(), status_table::kHexFormSize};
}

// status_hex + " " + the name, e.g. "0x31 CTAP2_ERR_PIN_INVALID".
std::string ctap_client_status_text(std::uint8_t status);

// What the CTAP2 client answers when the key replies with a non-zero status: that text, as a
// KeyStatus failure carrying the status.
Failure ctap_client_status_failure(std::uint8_t status);

}  // namespace qvd::ctap2
