// Fuzzes the page's command messages: the message reader, then the argument reads of every
// kind the commands use, on every member the arguments hold and on one they do not.
//
// An accepted message always has a non-empty name and arguments that are an object. No read
// ever throws; a read succeeds exactly when the member has the kind asked for, and then gives
// its value; a missing or null member is absent for the optional reads. Every answer, value
// or refusal, goes back to the page in an envelope that reads as JSON again.
//
// Input: the message's JSON text, as the page posts it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/command_args.hpp"
#include "platform/bridge_message.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"

namespace {

using qvd::Json;

constexpr std::size_t kMaxKeys = 8;
constexpr std::string_view kAbsentKey = "\x7f absent";

// The failure of a read: a text that can go back to the page.
template <class Value>
void check_refusal(const qvd::Result<Value>& read) {
  if (read) return;
  FUZZ_CHECK(!read.error().empty());
  const std::string envelope = zo::platform::reply_envelope_text({.ok = false, .value = {}, .error = read.error()});
  FUZZ_CHECK(Json::accept(envelope));
}

bool is_present(const Json* member) { return member != nullptr && !member->is_null(); }

bool is_byte(const Json* member) {
  if (member == nullptr) return false;
  if (member->is_number_unsigned()) return member->get<std::uint64_t>() <= 255;
  return member->is_number_integer() && member->get<std::int64_t>() >= 0 && member->get<std::int64_t>() <= 255;
}

bool is_text_list(const Json* member) {
  if (member == nullptr || !member->is_array()) return false;
  for (const Json& element : *member) {
    if (!element.is_string()) return false;
  }
  return true;
}

// The reads that leave the arguments as they are.
void check_plain_reads(const zo::pipeline::CommandArgs& read, const std::string& key, const Json* member) {
  const auto text = read.text(key);
  FUZZ_CHECK(text.ok() == (member != nullptr && member->is_string()));
  if (text) FUZZ_CHECK(*text == member->get_ref<const std::string&>());
  check_refusal(text);

  const auto optional_text = read.optional_text(key);
  FUZZ_CHECK(optional_text.ok() == (!is_present(member) || member->is_string()));
  if (optional_text) FUZZ_CHECK(optional_text->has_value() == is_present(member));
  check_refusal(optional_text);

  const auto boolean = read.boolean(key);
  FUZZ_CHECK(boolean.ok() == (member != nullptr && member->is_boolean()));
  if (boolean) FUZZ_CHECK(*boolean == member->get<bool>());
  check_refusal(boolean);

  const auto optional_boolean = read.optional_boolean(key);
  FUZZ_CHECK(optional_boolean.ok() == (!is_present(member) || member->is_boolean()));
  check_refusal(optional_boolean);

  const auto byte = read.byte(key);
  FUZZ_CHECK(byte.ok() == is_byte(member));
  if (byte) FUZZ_CHECK(*byte == member->get<std::uint8_t>());
  check_refusal(byte);

  const auto text_list = read.text_list(key);
  FUZZ_CHECK(text_list.ok() == is_text_list(member));
  if (text_list) FUZZ_CHECK(Json(*text_list) == *member);
  check_refusal(text_list);

  const auto record = read.record(key, "FuzzRecord");
  FUZZ_CHECK(record.ok() == (member != nullptr && member->is_object()));
  if (record) FUZZ_CHECK(*record == *member);
  check_refusal(record);

  const auto optional_object = read.optional_object(key);
  FUZZ_CHECK(optional_object.ok() == (!is_present(member) || member->is_object()));
  if (optional_object && optional_object->has_value()) FUZZ_CHECK(**optional_object == *member);
  check_refusal(optional_object);
}

// Secrets are taken out of the arguments, so each key is read once, alternately as a required
// and as an optional secret.
void check_secret_read(zo::pipeline::CommandArgs& secrets, const std::string& key, const Json* member, bool optional) {
  const bool is_text = member != nullptr && member->is_string();
  if (optional) {
    const auto secret = secrets.optional_secret(key);
    FUZZ_CHECK(secret.ok() == (!is_present(member) || is_text));
    if (secret && secret->has_value()) FUZZ_CHECK((*secret)->str() == member->get_ref<const std::string&>());
    check_refusal(secret);
  } else {
    const auto secret = secrets.secret(key);
    FUZZ_CHECK(secret.ok() == is_text);
    if (secret) FUZZ_CHECK(secret->str() == member->get_ref<const std::string&>());
    check_refusal(secret);
  }
}

void check_argument_reads(const zo::platform::CommandMessage& message) {
  std::vector<std::string> keys{std::string(kAbsentKey)};
  for (const auto& [key, value] : message.args.items()) {
    if (keys.size() > kMaxKeys) break;
    if (key != kAbsentKey) keys.push_back(key);
  }
  const zo::pipeline::CommandArgs read(message.name, message.args);
  zo::pipeline::CommandArgs secrets(message.name, message.args);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    const auto found = message.args.find(keys[index]);
    const Json* member = found == message.args.end() ? nullptr : &*found;
    check_plain_reads(read, keys[index], member);
    check_secret_read(secrets, keys[index], member, index % 2 == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto message = zo::platform::parse_command_message(text);
  if (!message) {
    check_refusal(message);
    return 0;
  }
  FUZZ_CHECK(!message->name.empty() && message->args.is_object());
  check_argument_reads(*message);
  const std::string envelope = zo::platform::reply_envelope_text({.ok = true, .value = message->args, .error = {}});
  FUZZ_CHECK(Json::accept(envelope));
  return 0;
}
