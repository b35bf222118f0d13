// Fuzzes the canonical Base64 reader (the page's file data). One byte sequence has exactly one
// accepted text: whatever decodes is what OpenSSL's encoder writes for the bytes, and the
// input's bytes, encoded, decode back to themselves.

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/base64.hpp"

#include "fuzz_check.hpp"

namespace {

std::string encode(std::span<const std::uint8_t> bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = zo::support::decode_canonical_base64(text)) {
    FUZZ_CHECK(encode(*decoded) == text);
  }
  const std::span<const std::uint8_t> bytes(data, size);
  const auto round_trip = zo::support::decode_canonical_base64(encode(bytes));
  FUZZ_CHECK(round_trip && std::ranges::equal(*round_trip, bytes));
  return 0;
}
