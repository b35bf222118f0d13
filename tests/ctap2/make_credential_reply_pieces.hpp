#pragma once
// A makeCredential reply put together from pieces, as hexadecimal text; a test spoils one of
// them, or sends the whole reply from a key.

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.hpp"

namespace ctap2_test {

struct ReplyPieces {
  std::string rp_id_hash = std::string(64, '1');
  std::string flags = "c5";  // UP, UV, AT, ED
  std::string sign_count = "00000007";
  std::string aaguid = std::string(32, 'a');
  std::string credential_id = "0010" "0102030405060708090a0b0c0d0e0f10";
  // {1: 2, 3: -7, -1: 1, -2: x, -3: y}
  std::string cose_key = "a5" "0102" "0326" "2001" "215820" + std::string(64, '2') + "225820" + std::string(64, '3');
  // {"hmac-secret": true, "credProtect": 1}: not canonical order, as some keys send it.
  std::string extensions = "a2" "6b686d61632d736563726574" "f5" "6b6372656450726f74656374" "01";
  std::string tail;  // after the extensions

  std::string auth_data() const {
    return rp_id_hash + flags + sign_count + aaguid + credential_id + cose_key + extensions + tail;
  }

  // {1: "packed", 2: authData, 3: {"alg": -7, "sig": 8 bytes, "x5c": [4 bytes]}}
  std::vector<std::uint8_t> reply() const {
    const std::vector<std::uint8_t> data = hex(auth_data());
    std::vector<std::uint8_t> out = hex("a3" "01" "667061636b6564" "02" "58");
    out.push_back(static_cast<std::uint8_t>(data.size()));  // every case's data has 32 to 255 bytes
    out.insert(out.end(), data.begin(), data.end());
    const auto statement = hex("03" "a3" "63616c6726" "637369674830450220aabbccdd" "6378356381443082aabb");
    out.insert(out.end(), statement.begin(), statement.end());
    return out;
  }
};

}  // namespace ctap2_test
