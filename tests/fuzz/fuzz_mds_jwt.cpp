// Fuzzes the metadata BLOB check with outside bytes: the whole compact text against the root
// this build trusts, the header reader on its own, and the certificate readers (the chain, the
// signer's name, the signing key) on one DER certificate. Nothing random may ever verify, and
// every refusal is the one failure text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "mds/jws_header.hpp"
#include "mds/verify.hpp"
#include "mds/verify_chain.hpp"
#include "mds/verify_signature.hpp"
#include "mds/verify_signer.hpp"

namespace {

using namespace std::chrono_literals;

// Inside the built-in root's validity, so a chain ending in it gets as far as it can.
constexpr std::chrono::sys_seconds kNow = std::chrono::sys_days{std::chrono::year{2025} / 6 / 1} + 12h;

std::string base64(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

void check_blob(std::string_view text) {
  const qvd::Result<std::string> payload = zo::mds::verify_mds_blob(text, kNow, zo::mds::built_in_mds_trust());
  if (payload.ok()) std::abort();
  if (!payload.error().starts_with("MDS_INVALID: メタデータの検証に失敗しました (")) std::abort();
}

void check_certificate(std::string_view der) {
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  const zo::mds::X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (certificate) {
    static_cast<void>(zo::mds::check_mds_signer_name(certificate.get(), zo::mds::built_in_mds_trust().signer_name));
    const auto* signature = reinterpret_cast<const std::uint8_t*>(der.data());
    for (const auto algorithm : {zo::mds::JwsAlgorithm::rs256, zo::mds::JwsAlgorithm::es256}) {
      if (zo::mds::verify_jws_signature(algorithm, certificate.get(), der, {signature, der.size() < 64 ? der.size() : 64})) {
        std::abort();  // random bytes never carry a valid signature
      }
    }
  }
  // As the only certificate of a chain, and before the trusted root.
  const auto anchor = zo::mds::built_in_mds_trust().anchor_der;
  static const std::string root = base64({reinterpret_cast<const char*>(anchor.data()), anchor.size()});
  static_cast<void>(zo::mds::verify_certificate_chain({base64(der)}, kNow, anchor));
  static_cast<void>(zo::mds::verify_certificate_chain({base64(der), root}, kNow, anchor));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses what the rest is.
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      check_blob(input);
      break;
    case 1:
      static_cast<void>(zo::mds::read_jwt_header(input));
      break;
    default:
      check_certificate(input);
      break;
  }
  return 0;
}
