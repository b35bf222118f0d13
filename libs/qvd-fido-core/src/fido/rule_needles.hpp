#pragma once
// Needles of the failure rules, built at compile time from the CTAP status table, so a rule
// looks for a status exactly as the CTAP2 client and format_ctap_response_status write it.

#include <cstdint>
#include <string_view>

#include "ctap2/status.hpp"

namespace qvd::fido {

// "0x3F" and "CTAP2_ERR_UV_INVALID".
template <std::uint8_t Status>
inline constexpr std::string_view kStatusNeedles[] = {ctap2::status_hex(Status), ctap2::ctap_status_name(Status)};

// The same, and the two digits in lower case ("0x2e"), as some texts write them.
template <std::uint8_t Status>
inline constexpr std::string_view kStatusAnyCaseNeedles[] = {
    ctap2::status_hex(Status), ctap2::status_hex_lower(Status), ctap2::ctap_status_name(Status)};

// The name without "CTAP2_ERR_" ("PIN_REQUIRED"): the code of the coded texts that say the same.
// Only used to initialise constexpr needles, where a status without such a name fails to compile.
constexpr std::string_view status_code(std::uint8_t status) {
  constexpr std::string_view kPrefix = "CTAP2_ERR_";
  const std::string_view name = ctap2::ctap_status_name(status);
  if (!name.starts_with(kPrefix)) throw "only CTAP2_ERR_ names have a code";
  return name.substr(kPrefix.size());
}

// "0x36" and "PIN_REQUIRED", so a text an earlier step already coded matches as well.
template <std::uint8_t Status>
inline constexpr std::string_view kStatusOrCodeNeedles[] = {ctap2::status_hex(Status), status_code(Status)};

}  // namespace qvd::fido
