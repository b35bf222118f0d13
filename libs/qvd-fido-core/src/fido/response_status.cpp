#include "fido/response_status.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "ctap2/status.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kPrefix = "response_status err = ";

// The statuses this form names; their names come from the client's table.
constexpr std::uint8_t kNamedStatuses[] = {0x13, 0x19, 0x26, 0x27, 0x28, 0x2B, 0x2C, 0x2F, 0x31, 0x32,
                                           0x33, 0x34, 0x35, 0x36, 0x37, 0x3A, 0x3B, 0x3C, 0x3F};

bool is_named(std::uint8_t status) {
  return std::find(std::begin(kNamedStatuses), std::end(kNamedStatuses), status) != std::end(kNamedStatuses);
}

}  // namespace

std::string format_ctap_response_status(std::uint8_t status) {
  std::string text(kPrefix);
  text += ctap2::status_hex(status);
  if (is_named(status)) {
    text += ' ';
    text += ctap2::ctap_status_name(status);
  }
  return text;
}

Failure response_status_failure(std::uint8_t status) {
  return key_status_failure(status, format_ctap_response_status(status));
}

}  // namespace qvd::fido
