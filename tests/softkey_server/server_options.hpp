#pragma once
// The key program's command line:
//   zevrin-softkey --dir FOLDER --name NAME [--preset ctap21|ctap21-pre|ctap20|u2f-only]
//                  [--product TEXT] [--vid HEX] [--pid HEX] [--serial TEXT]
//                  [--pin TEXT] [--bio standard|preview|both] [--bio-samples STATUS@MS,...]
//                  [--passkeys FILE] [--request-log FILE] [--frame-log FILE]
// The preset gives the key's protocol generation and its default HID identity; the other options
// override the identity, set a PIN, give the key a fingerprint sensor answering bio enrollment
// under 0x09, 0x40 or both (every capture finds a good sample at once, unless --bio-samples
// scripts the first captures: each finds a finger MS milliseconds after the request and reports
// the sample status STATUS, 0 for a good one), and store discoverable credentials on the key
// before it is plugged (--passkeys, passkey_file.hpp), write the CTAP2 requests it received
// when it is unplugged (--request-log, request_log_file.hpp), and append every report it
// receives to a file (--frame-log, frame_log.hpp). The key is reached at FOLDER/NAME.sock.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qvd/result.hpp"
#include "softkey/fingerprint_sensor.hpp"
#include "softkey/key_config.hpp"
#include "softkey/resident_credential.hpp"

namespace softkey_server {

struct ServerOptions {
  std::filesystem::path folder;
  std::string name;
  softkey::KeyConfig key;
  std::vector<softkey::ResidentCredential> passkeys;
  std::vector<softkey::FingerSample> finger_samples;
  std::optional<std::filesystem::path> request_log;
  std::optional<std::filesystem::path> frame_log;
};

qvd::Result<ServerOptions> parse_server_options(const std::vector<std::string>& arguments);

extern const char* const kUsageText;

}  // namespace softkey_server
