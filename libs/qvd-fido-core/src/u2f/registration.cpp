#include "u2f/registration.hpp"

#include <chrono>
#include <string>

#include "fido/coded_texts.hpp"
#include "u2f/apdu.hpp"
#include "u2f/touch_polling.hpp"

namespace qvd::u2f {
namespace {

constexpr std::uint8_t kEnforceUserPresence = 0x03;
constexpr std::uint8_t kNoUserPresenceFlag = 0x00;

constexpr std::uint8_t kReservedByte = 0x05;
constexpr std::size_t kKeyHandleLengthOffset = 66;  // after the reserved byte and the 65-byte public key
constexpr std::size_t kKeyHandleOffset = 67;

std::string two_lower_hex_digits(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace

Result<std::vector<std::uint8_t>> read_registration_key_handle(std::span<const std::uint8_t> data) {
  if (data.size() < kKeyHandleOffset) return fail("U2F 登録応答が短すぎます。");
  if (data[0] != kReservedByte) return fail("U2F 登録応答の予約バイトが不正です: 0x" + two_lower_hex_digits(data[0]));
  const std::size_t length = data[kKeyHandleLengthOffset];
  if (length == 0 || data.size() < kKeyHandleOffset + length) return fail("U2F 登録応答の Key Handle が不正です。");
  return std::vector<std::uint8_t>(data.begin() + kKeyHandleOffset, data.begin() + kKeyHandleOffset + length);
}

Result<std::vector<std::uint8_t>> u2f_register(ctaphid::Connection& connection, const Parameter& application) {
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  std::vector<std::uint8_t> request(challenge->begin(), challenge->end());
  request.insert(request.end(), application.begin(), application.end());

  std::uint8_t p1 = kEnforceUserPresence;
  TouchPolling polling(*connection.clock);
  while (true) {
    auto reply = u2f_apdu(connection, kInsRegister, p1, request);
    if (!reply) return reply.failure();
    switch (reply->status_word) {
      case kSwIncorrectP1P2:
        if (p1 == kEnforceUserPresence) {
          p1 = kNoUserPresenceFlag;
          continue;
        }
        break;
      case kSwConditionsNotSatisfied:
        if (auto waited = polling.wait_before_next_attempt(); !waited) return waited.failure();
        continue;
      case kSwInsNotSupported:
      case kSwClaNotSupported:
        return fail(std::string(fido::kU2fUnsupported));
      case kSwNoError:
        return read_registration_key_handle(reply->data);
      default:
        break;
    }
    return fail("U2F 登録に失敗しました (SW=" + status_word_text(reply->status_word) + ")");
  }
}

}  // namespace qvd::u2f
