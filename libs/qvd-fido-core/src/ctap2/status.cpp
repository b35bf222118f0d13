#include "ctap2/status.hpp"

namespace qvd::ctap2 {

std::string ctap_client_status_text(std::uint8_t status) {
  std::string text(status_hex(status));
  text += ' ';
  text += ctap_status_name(status);
  return text;
}

Failure ctap_client_status_failure(std::uint8_t status) {
  return key_status_failure(status, ctap_client_status_text(status));
}

}  // namespace qvd::ctap2
