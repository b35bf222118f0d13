#pragma once
// For the key's own tests: a host that sends CTAP2 requests and U2F APDUs to one SoftKey on a
// channel of its own and hands back the replies, without any of the core's client code.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/cbor/writer.hpp"
#include "softkey/ctap_status.hpp"
#include "softkey/raw_host.hpp"
#include "softkey/soft_key.hpp"

namespace softkey::host {

struct CtapReply {
  std::uint8_t status = 0xFF;  // 0xFF: no CTAPHID_CBOR reply came
  std::vector<std::uint8_t> body;

  // The body as a strict client reads it; null when it does not read.
  qvd::cbor::Value value() const {
    auto decoded = qvd::cbor::decode(body);
    return decoded ? *decoded : qvd::cbor::Value();
  }
  const qvd::cbor::Value member(std::int64_t key) const {
    const auto decoded = value();
    const auto* found = decoded.find(key);
    return found ? *found : qvd::cbor::Value();
  }
};

class CtapHost {
 public:
  explicit CtapHost(SoftKey& key) : raw_(key), cid_(raw_.allocate_channel()) {}

  CtapReply send(std::uint8_t command, const std::vector<std::uint8_t>& parameters) {
    std::vector<std::uint8_t> request{command};
    request.insert(request.end(), parameters.begin(), parameters.end());
    const auto replies = raw_.exchange(cid_, kCmdCbor, request);
    if (replies.size() != 1 || replies[0].command != kCmdCbor || replies[0].payload.empty()) return {};
    return {replies[0].payload[0], std::vector<std::uint8_t>(replies[0].payload.begin() + 1, replies[0].payload.end())};
  }
  CtapReply send(std::uint8_t command, const qvd::cbor::Value& parameters) {
    return send(command, qvd::cbor::encode(parameters));
  }

  // The reply to a request that waited (for a touch, say), once the key has given it; keep-alives
  // are passed over.
  CtapReply later_reply() {
    for (const Message& message : raw_.messages()) {
      if (message.command != kCmdCbor || message.payload.empty()) continue;
      return {message.payload[0], std::vector<std::uint8_t>(message.payload.begin() + 1, message.payload.end())};
    }
    return {};
  }

  // The response APDU to `apdu`; empty when no CTAPHID_MSG reply came.
  std::vector<std::uint8_t> apdu(const std::vector<std::uint8_t>& apdu) {
    const auto replies = raw_.exchange(cid_, kCmdMsg, apdu);
    if (replies.size() != 1 || replies[0].command != kCmdMsg) return {};
    return replies[0].payload;
  }

 private:
  RawHost raw_;
  std::uint32_t cid_;
};

// A member of the key's getInfo reply as it stands now; null when the key sends none.
inline qvd::cbor::Value info_member(CtapHost& host, std::int64_t member) {
  return host.send(kCtapGetInfo, std::vector<std::uint8_t>{}).member(member);
}

// An option of the key's getInfo reply as it stands now; none when the key lists none.
inline std::optional<bool> info_option(CtapHost& host, std::string_view name) {
  const qvd::cbor::Value options = info_member(host, 4);
  if (const qvd::cbor::Value* value = options.find(name)) return value->as_bool();
  return std::nullopt;
}

// A CBOR map with integer keys, members in the order given (the writer sorts them).
inline qvd::cbor::Value int_map(std::initializer_list<std::pair<std::int64_t, qvd::cbor::Value>> members) {
  qvd::cbor::Map map;
  for (const auto& [key, value] : members) map.emplace_back(qvd::cbor::Value::integer(key), value);
  return qvd::cbor::Value::map(std::move(map));
}

}  // namespace softkey::host
