#pragma once
// How the console names what a key answered: a CTAP status with its name and a Japanese
// description, and the code of a CTAPHID ERROR packet.

#include <cstdint>
#include <string>
#include <string_view>

namespace qvd::console {

struct CtapStatusInfo {
  std::string_view name;
  std::string_view description;
};

// The console's own table: the statuses people meet at a console, and "UNKNOWN" ("不明な
// ステータス") for the rest.
CtapStatusInfo ctap_status_info(std::uint8_t status);

// "0x{:02X} {name} ({description})", e.g. "0x00 CTAP2_OK (成功)".
std::string ctap_status_text(std::uint8_t status);

// "CTAPHID_ERR_BUSY (デバイスビジー)" and the like; "CTAPHID_ERR_OTHER (その他のエラー)" for a code
// the table does not list.
std::string_view ctaphid_error_name(std::uint8_t code);

}  // namespace qvd::console
