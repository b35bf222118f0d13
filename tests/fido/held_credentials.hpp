#pragma once
// A key's view of the credentials it holds, for tests that script its getAssertion and
// makeCredential: which ids it recognises, how many a list may name, and whether it leaves the
// credential out of an assertion over a single id, as keys may.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ctap2/make_credential_reply_pieces.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/requests.hpp"
#include "softkey/ctap_reply.hpp"
#include "softkey/key_config.hpp"

namespace fido_test {

using qvd::ByteString;
using qvd::cbor::Value;

// A key's getAssertion over the credentials it holds, as keys answer it: an assertion for the
// first held id of the allow list, NO_CREDENTIALS when it holds none of them, and a list longer
// than it takes refused.
struct HeldCredentials {
  std::vector<ByteString> held;
  std::optional<std::size_t> max_count;
  bool leaves_single_credential_out = false;
  std::vector<Value> requests;

  std::vector<std::uint8_t> get_assertion(std::span<const std::uint8_t> parameters) {
    requests.push_back(qvd::cbor::decode(parameters).value());
    const Value& request = requests.back();
    const auto& allow_list = *request.find(3)->as_array();
    if (max_count && allow_list.size() > *max_count) return {0x15};
    for (const Value& descriptor : allow_list) {
      const ByteString& id = *descriptor.find("id")->as_bytes();
      if (std::find(held.begin(), held.end(), id) == held.end()) continue;
      const bool silent = request.find(5) && request.find(5)->find("up");
      // rpIdHash, the UP flag unless silent, counter 9.
      std::vector<std::uint8_t> data(37, 0x00);
      std::fill_n(data.begin(), 32, 0x11);
      data[32] = silent ? 0x00 : 0x01;
      data[36] = 9;
      Value::Storage reply = qvd::cbor::Map{{Value::integer(2), Value::bytes(data)}, {Value::integer(3), Value::bytes({0x30})}};
      if (!(leaves_single_credential_out && allow_list.size() == 1)) {
        std::get<qvd::cbor::Map>(reply).emplace_back(Value::integer(1), Value::map({{Value::text("id"), Value::bytes(id)},
                                                                                   {Value::text("type"), Value::text("public-key")}}));
      }
      return softkey::ok_reply(Value(reply));
    }
    return {0x2E};
  }

  // makeCredential: an exclude list longer than the key takes is refused, one naming a held id
  // answered CREDENTIAL_EXCLUDED, anything else makes a credential.
  std::vector<std::uint8_t> make_credential(std::span<const std::uint8_t> parameters) {
    const Value request = qvd::cbor::decode(parameters).value();
    const Value* exclude_list = request.find(5);
    if (exclude_list && max_count && exclude_list->as_array()->size() > *max_count) return {0x15};
    for (const Value& descriptor : exclude_list ? *exclude_list->as_array() : qvd::cbor::Array{}) {
      if (std::ranges::find(held, *descriptor.find("id")->as_bytes()) != held.end()) return {0x19};
    }
    std::vector<std::uint8_t> reply{0x00};
    const auto made = ctap2_test::ReplyPieces().reply();
    reply.insert(reply.end(), made.begin(), made.end());
    return reply;
  }

  // The allow lists received, and whether each asked for the user's presence.
  std::vector<std::pair<std::vector<ByteString>, bool>> lists() const {
    std::vector<std::pair<std::vector<ByteString>, bool>> lists;
    for (const Value& request : requests) {
      std::vector<ByteString> ids;
      for (const Value& descriptor : *request.find(3)->as_array()) ids.push_back(*descriptor.find("id")->as_bytes());
      lists.emplace_back(std::move(ids), request.find(5) == nullptr);
    }
    return lists;
  }
};

inline softkey::KeyConfig listing_at_most(std::optional<std::uint64_t> count,
                                         softkey::KeyConfig config = softkey::KeyConfig::ctap21().with_pin("1234")) {
  std::get<softkey::InfoShape>(config.info).max_credential_count_in_list = count;
  return config;
}

// `count` ids of 48 bytes, the first all ones, the next all twos and so on.
inline std::vector<ByteString> ids(int count) {
  std::vector<ByteString> ids;
  for (int i = 1; i <= count; ++i) ids.push_back(ByteString(48, static_cast<std::uint8_t>(i)));
  return ids;
}

}  // namespace fido_test
