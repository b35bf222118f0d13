#include "webauthn/attestation_check.hpp"

#include <openssl/bio.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>

#include "qvd/text.hpp"
#include "webauthn/signature_check.hpp"

namespace qvd::webauthn {
namespace {

constexpr std::string_view kInvalidName = "<X509Error: Invalid X.509 name>";

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

std::int32_t statement_alg(const cbor::Value* member) {
  const std::optional<std::int64_t> alg = member ? member->as_int() : std::nullopt;
  if (!alg || *alg < std::numeric_limits<std::int32_t>::min() || *alg > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(*alg);
}

// Attributes in certificate order, short names, values as UTF-8 without escapes.
std::string subject_of(const X509* certificate) {
  constexpr unsigned long kFlags = XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_FN_SN | ASN1_STRFLGS_UTF8_CONVERT |
                                   ASN1_STRFLGS_DUMP_UNKNOWN | ASN1_STRFLGS_DUMP_DER;
  std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
  if (!out || X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, kFlags) < 0) {
    return std::string(kInvalidName);
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  std::string subject(data, static_cast<std::size_t>(size));
  return is_valid_utf8(subject) ? subject : std::string(kInvalidName);
}

}  // namespace

AttestationStatement read_attestation_statement(const cbor::Value& statement) {
  AttestationStatement read{.alg = statement_alg(statement.find("alg"))};
  if (const cbor::Value* sig = statement.find("sig"); sig && sig->as_bytes()) read.signature = *sig->as_bytes();
  const cbor::Value* x5c = statement.find("x5c");
  if (x5c && x5c->as_array()) {
    for (const cbor::Value& certificate : *x5c->as_array()) {
      if (certificate.as_bytes()) read.x5c.push_back(*certificate.as_bytes());
    }
  }
  return read;
}

AttestationCheck describe_attestation_certificate(const AttestationStatement& statement,
                                                  const CredentialPublicKey& credential_key,
                                                  std::span<const std::uint8_t> signed_data) {
  if (statement.signature.empty()) return {};
  if (statement.x5c.empty()) {
    if (statement.alg != credential_key.alg) return {.verified = false};
    return {.verified = verify_signature(statement.alg, credential_key.raw, signed_data, statement.signature)};
  }
  const std::vector<std::uint8_t>& leaf_der = statement.x5c.front();
  const unsigned char* in = leaf_der.data();
  std::unique_ptr<X509, X509Free> leaf(d2i_X509(nullptr, &in, static_cast<long>(leaf_der.size())));
  if (!leaf) return {};
  return {.verified = verify_signature(statement.alg, X509_get0_pubkey(leaf.get()), signed_data, statement.signature),
          .subject = subject_of(leaf.get())};
}

}  // namespace qvd::webauthn
