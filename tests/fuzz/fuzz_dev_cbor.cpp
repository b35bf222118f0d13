// Fuzzes the CBOR converter both ways. The bytes, read as CBOR, give JSON or a decoding failure;
// JSON that came out of the decoder encodes again; the bytes read as JSON text encode or fail
// with the JSON text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "devtools/byte_text.hpp"
#include "devtools/cbor_conversions.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto decoded = zo::devtools::decode_cbor(zo::devtools::lower_hex(bytes), std::nullopt, std::string("hex"));
  if (decoded) {
    const auto again = zo::devtools::encode_cbor(decoded->dump(), std::nullopt);
    // The decoder's JSON nests at most as deep as the CBOR did: beyond 128 the encoder refuses.
    FUZZ_CHECK(again || again.error().starts_with("JSON のパースに失敗しました: "));
  } else {
    FUZZ_CHECK(decoded.error().starts_with("CBOR のデコードに失敗しました: ") || decoded.error() == "入力データが空です");
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto guessed = zo::devtools::decode_cbor(text, std::nullopt, std::nullopt);
  FUZZ_CHECK(guessed || qvd::is_valid_utf8(guessed.error()));
  const auto encoded = zo::devtools::encode_cbor(text, std::string("base64"));
  FUZZ_CHECK(encoded || encoded.error().starts_with("JSON のパースに失敗しました: "));
  return 0;
}
