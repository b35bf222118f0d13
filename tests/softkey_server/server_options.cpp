/*
 * Turns the argument list into ServerOptions or the first error found. parse_server_options first
 * collects option and value pairs into a map, then reads the map in a fixed order: folder and
 * name, preset, PIN and sensor, identity, files. The preset supplies a whole key configuration
 * that the later options change, so it has to come before them. The number and sample parsers
 * return an empty optional for text they cannot read, and parse_server_options words the error.
 */
#include "softkey_server/server_options.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "qvd/text.hpp"
#include "softkey/ctap_status.hpp"
#include "softkey_server/passkey_file.hpp"

namespace softkey_server {
namespace {

// The table holds functions, not configurations, so only the chosen preset is built.
const std::map<std::string, std::function<softkey::KeyConfig()>>& presets() {
  static const std::map<std::string, std::function<softkey::KeyConfig()>> table = {
      {"ctap21", softkey::KeyConfig::ctap21},
      {"ctap21-pre", softkey::KeyConfig::ctap21_pre},
      {"ctap20", softkey::KeyConfig::ctap20},
      {"u2f-only", softkey::KeyConfig::u2f_only},
  };
  return table;
}

// The bio-enrollment commands a fingerprint sensor answers.
const std::map<std::string, std::set<std::uint8_t>>& bio_commands() {
  static const std::map<std::string, std::set<std::uint8_t>> table = {
      {"standard", {softkey::kCtapBioEnrollment}},
      {"preview", {softkey::kCtapBioEnrollmentPreview}},
      {"both", {softkey::kCtapBioEnrollment, softkey::kCtapBioEnrollmentPreview}},
  };
  return table;
}

template <class Number>
std::optional<Number> parse_number(std::string_view text, int base) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be one number that fits: for an 8-bit Number "300" is out of range, and
  // "12x" stops before the end, so both are refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The prefix is removed because from_chars does not accept it; "0x12AB" and "12AB" give the same
// id, "10" is 16, and "1FFFF" does not fit 16 bits.
std::optional<std::uint16_t> parse_hex_id(std::string text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
  return parse_number<std::uint16_t>(text, 16);
}

// "STATUS@MS,...": what the sensor's next captures find, in order, each the sample status the
// key reports (0 good, 2 too low, ...) and how long after the request the finger is read.
std::optional<std::vector<softkey::FingerSample>> parse_finger_samples(std::string_view text) {
  std::vector<softkey::FingerSample> samples;
  while (true) {
    const std::string_view item = text.substr(0, text.find(','));
    const std::size_t at = item.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const auto status = parse_number<std::uint8_t>(item.substr(0, at), 10);
    const auto after_ms = parse_number<std::uint32_t>(item.substr(at + 1), 10);
    if (!status || !after_ms) return std::nullopt;
    samples.push_back(
        {.touched = true, .status = *status, .after = std::chrono::milliseconds(*after_ms), .remaining = std::nullopt});
    // An item as long as the text was the last. From "0@10,2@50" the first item has 4 characters,
    // so 5 go with the comma and "2@50" remains; a trailing comma leaves an empty item, which is
    // refused for lack of '@'.
    if (item.size() == text.size()) return samples;
    text.remove_prefix(item.size() + 1);
  }
}

// The name becomes two file names in the folder, so it may not leave the folder or hide.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    // The set has no '/', so the name stays one path component, and the ranges do not depend on
    // the locale.
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

const char* const kUsageText =
    "usage: zevrin-softkey --dir FOLDER --name NAME [--preset ctap21|ctap21-pre|ctap20|u2f-only]\n"
    "                      [--product TEXT] [--vid HEX] [--pid HEX] [--serial TEXT]\n"
    "                      [--pin TEXT] [--bio standard|preview|both] [--bio-samples STATUS@MS,...]\n"
    "                      [--passkeys FILE] [--request-log FILE] [--frame-log FILE]\n";

qvd::Result<ServerOptions> parse_server_options(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> given;
  // Arguments are read in pairs, and a value is taken as it stands: after "--pin", the text
  // "--bio" is a PIN and not an option.
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    // A new option needs an entry here, in kUsageText and in the reading code below.
    static const char* const known[] = {"--dir",    "--name", "--preset", "--product",     "--vid",     "--pid",
                                        "--serial", "--pin",  "--bio",    "--bio-samples", "--passkeys",
                                        "--request-log", "--frame-log"};
    if (std::find(std::begin(known), std::end(known), option) == std::end(known)) {
      return qvd::fail("unknown option " + option);
    }
    if (i + 1 >= arguments.size()) return qvd::fail(option + " needs a value");
    if (given.contains(option)) return qvd::fail(option + " is given twice");
    given[option] = arguments[i + 1];
  }

  ServerOptions options;
  if (!given.contains("--dir")) return qvd::fail("--dir is required");
  if (!given.contains("--name")) return qvd::fail("--name is required");
  // operator[] would add a missing option to the map, so each lookup follows a contains check; an
  // added entry would make later checks find it.
  options.folder = given["--dir"];
  options.name = given["--name"];
  if (!is_plain_name(options.name)) {
    return qvd::fail("--name takes letters, digits, '-', '_' and '.', not first: " + options.name);
  }

  const std::string preset = given.contains("--preset") ? given["--preset"] : "ctap21";
  const auto found = presets().find(preset);
  if (found == presets().end()) return qvd::fail("unknown preset " + preset);
  options.key = found->second();
  if (given.contains("--pin")) options.key = options.key.with_pin(given["--pin"]);
  if (given.contains("--bio")) {
    const auto commands = bio_commands().find(given["--bio"]);
    if (commands == bio_commands().end()) return qvd::fail("--bio takes standard, preview or both: " + given["--bio"]);
    options.key = options.key.with_bio_enrollment(commands->second);
  }
  if (given.contains("--bio-samples")) {
    if (!given.contains("--bio")) return qvd::fail("--bio-samples needs a sensor (--bio)");
    auto samples = parse_finger_samples(given["--bio-samples"]);
    if (!samples) return qvd::fail("--bio-samples takes STATUS@MS items, comma-separated: " + given["--bio-samples"]);
    options.finger_samples = std::move(*samples);
  }

  // The HID layer hands on product and serial strings as UTF-8, as hidapi's back end does.
  if (given.contains("--product")) options.key.product = qvd::to_valid_utf8(given["--product"]);
  if (given.contains("--serial")) options.key.serial = qvd::to_valid_utf8(given["--serial"]);
  // Each pair joins an option to the KeyConfig member it overrides, so both ids share one parse
  // and one error text.
  for (const auto& [option, field] : {std::pair{"--vid", &softkey::KeyConfig::vendor_id},
                                      std::pair{"--pid", &softkey::KeyConfig::product_id}}) {
    if (!given.contains(option)) continue;
    const auto id = parse_hex_id(given[option]);
    if (!id) return qvd::fail(std::string(option) + " takes a hexadecimal number up to FFFF: " + given[option]);
    options.key.*field = *id;
  }
  if (given.contains("--frame-log")) options.frame_log = given["--frame-log"];
  if (given.contains("--passkeys")) {
    // The file is read while the options are parsed, so a bad one ends the program before the key
    // is plugged; for the two log files only the path is kept.
    auto passkeys = read_passkey_file(given["--passkeys"]);
    if (!passkeys) return qvd::fail("--passkeys: " + passkeys.failure().text);
    options.passkeys = std::move(*passkeys);
  }
  if (given.contains("--request-log")) options.request_log = given["--request-log"];
  return options;
}

}  // namespace softkey_server
