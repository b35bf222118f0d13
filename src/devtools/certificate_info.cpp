#include "devtools/certificate_info.hpp"

#include <memory>
#include <string>
#include <vector>

#include <openssl/x509v3.h>

#include "devtools/byte_text.hpp"
#include "devtools/x509_text_forms.hpp"

namespace zo::devtools {
namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// The extension with `nid` when the certificate holds exactly one.
const X509_EXTENSION* sole_extension(const X509* certificate, int nid) {
  const int first = X509_get_ext_by_NID(certificate, nid, -1);
  if (first < 0 || X509_get_ext_by_NID(certificate, nid, first) >= 0) return nullptr;
  return X509_get_ext(certificate, first);
}

// The content octets of the serial number as encoded (a leading 00 kept).
std::string serial_hex(const X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_ASN1_INTEGER(X509_get0_serialNumber(certificate), &der);
  std::string hex;
  if (length > 2) {
    const std::size_t header = (der[1] & 0x80) != 0 ? 2 + (der[1] & 0x7f) : 2;
    hex = lower_hex(std::span(der + header, static_cast<std::size_t>(length) - header));
  }
  OPENSSL_free(der);
  return hex;
}

std::string signature_algorithm(const X509* certificate) {
  const X509_ALGOR* algorithm = nullptr;
  X509_get0_signature(nullptr, &algorithm, certificate);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  return dotted_oid(object);
}

std::vector<std::string> alternative_names(const X509* certificate) {
  std::vector<std::string> names;
  const X509_EXTENSION* extension = sole_extension(certificate, NID_subject_alt_name);
  if (extension == nullptr) return names;
  auto* parsed = static_cast<GENERAL_NAMES*>(X509V3_EXT_d2i(const_cast<X509_EXTENSION*>(extension)));
  if (parsed == nullptr) return names;
  for (int i = 0; i < sk_GENERAL_NAME_num(parsed); ++i) names.push_back(general_name_text(sk_GENERAL_NAME_value(parsed, i)));
  GENERAL_NAMES_free(parsed);
  return names;
}

bool is_ca(const X509* certificate) {
  const X509_EXTENSION* extension = sole_extension(certificate, NID_basic_constraints);
  if (extension == nullptr) return false;
  auto* constraints = static_cast<BASIC_CONSTRAINTS*>(X509V3_EXT_d2i(const_cast<X509_EXTENSION*>(extension)));
  if (constraints == nullptr) return false;
  const bool ca = constraints->ca != 0;
  BASIC_CONSTRAINTS_free(constraints);
  return ca;
}

}  // namespace

std::optional<qvd::Json> describe_certificate(std::span<const std::uint8_t> der) {
  const unsigned char* cursor = der.data();
  Certificate certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())), X509_free);
  if (!certificate) return std::nullopt;
  const X509* cert = certificate.get();
  return qvd::Json{
      {"subject", distinguished_name_text(X509_get_subject_name(cert))},
      {"issuer", distinguished_name_text(X509_get_issuer_name(cert))},
      {"notBefore", certificate_time_text(X509_get0_notBefore(cert))},
      {"notAfter", certificate_time_text(X509_get0_notAfter(cert))},
      {"serialNumber", serial_hex(cert)},
      {"signatureAlgorithm", signature_algorithm(cert)},
      {"san", alternative_names(cert)},
      {"isCa", is_ca(cert)},
      {"rawDerHex", lower_hex(der)},
  };
}

}  // namespace zo::devtools
