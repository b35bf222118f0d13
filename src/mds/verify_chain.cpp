#include "mds/verify_chain.hpp"

#include <algorithm>
#include <ctime>

#include <openssl/asn1.h>
#include <openssl/x509v3.h>

#include "mds/verify.hpp"
#include "support/base64.hpp"

namespace zo::mds {
namespace {

using Der = std::vector<std::uint8_t>;

struct Asn1TimeFree {
  void operator()(ASN1_TIME* time) const { ASN1_TIME_free(time); }
};
using Asn1TimePtr = std::unique_ptr<ASN1_TIME, Asn1TimeFree>;

// One certificate from DER; bytes after its structure are ignored.
X509Ptr parse_certificate(std::span<const std::uint8_t> der) {
  const unsigned char* cursor = der.data();
  return X509Ptr(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
}

// `now` as a certificate time; nothing outside the years 0000 to 9999 that certificates write.
Asn1TimePtr certificate_time(std::chrono::sys_seconds now) {
  using namespace std::chrono;
  constexpr sys_days kFirstDay = year{0} / January / 1;
  constexpr sys_days kDayAfterLast = year{10000} / January / 1;
  if (now < kFirstDay || now >= kDayAfterLast) return nullptr;
  return Asn1TimePtr(ASN1_TIME_set(nullptr, static_cast<std::time_t>(now.time_since_epoch().count())));
}

// True when `earlier` is before or the same second as `later`. A time that cannot be read
// compares as neither.
bool at_or_before(const ASN1_TIME* earlier, const ASN1_TIME* later) {
  const int order = ASN1_TIME_compare(earlier, later);
  return order == -1 || order == 0;
}

bool valid_at(const X509* certificate, const ASN1_TIME* now) {
  return at_or_before(X509_get0_notBefore(certificate), now) && at_or_before(now, X509_get0_notAfter(certificate));
}

// A CA carries exactly one basicConstraints extension, and its cA flag is set. Path length and
// key usage are left alone.
bool is_ca(const X509* certificate) {
  int count = 0;
  for (int index = -1; (index = X509_get_ext_by_NID(certificate, NID_basic_constraints, index)) >= 0;) ++count;
  if (count != 1) return false;
  auto* constraints = static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(certificate, NID_basic_constraints, nullptr, nullptr));
  if (constraints == nullptr) return false;
  const bool ca = constraints->ca != 0;
  BASIC_CONSTRAINTS_free(constraints);
  return ca;
}

// The certificate's signature checked with the issuer's key, by the algorithm it names.
bool signed_by(X509* certificate, const X509* issuer) {
  EVP_PKEY* issuer_key = X509_get0_pubkey(issuer);
  return issuer_key != nullptr && X509_verify(certificate, issuer_key) == 1;
}

}  // namespace

qvd::Result<X509Ptr> verify_certificate_chain(const std::vector<std::string>& x5c, std::chrono::sys_seconds now,
                                              std::span<const std::uint8_t> anchor_der) {
  const auto failure = [](std::string_view detail) { return qvd::fail(mds_invalid_error(detail)); };

  if (x5c.empty()) return failure("証明書チェーンがありません");

  std::vector<Der> ders;
  ders.reserve(x5c.size());
  for (const std::string& entry : x5c) {
    auto der = support::decode_canonical_base64(entry);
    if (!der) return failure("証明書の形式が正しくありません");
    ders.push_back(std::move(*der));
  }

  std::vector<X509Ptr> chain;
  chain.reserve(ders.size());
  for (const Der& der : ders) {
    X509Ptr certificate = parse_certificate(der);
    if (!certificate) return failure("証明書を解析できません");
    chain.push_back(std::move(certificate));
  }

  const X509Ptr anchor = parse_certificate(anchor_der);
  if (!anchor) return failure("トラストアンカーを解析できません");

  const Asn1TimePtr at = certificate_time(now);
  if (!at) return failure("現在時刻を扱えません");

  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (!valid_at(chain[i].get(), at.get())) return failure("証明書の有効期間外です");
    if (i + 1 == chain.size()) break;
    const X509* issuer = chain[i + 1].get();
    if (!is_ca(issuer)) return failure("中間証明書が CA ではありません");
    if (!signed_by(chain[i].get(), issuer)) return failure("証明書チェーンの署名が正しくありません");
  }

  const Der& last_der = ders.back();
  const bool is_anchor = std::equal(last_der.begin(), last_der.end(), anchor_der.begin(), anchor_der.end());
  if (!is_anchor && !signed_by(chain.back().get(), anchor.get())) {
    return failure("信頼できる発行元の証明書ではありません");
  }
  return std::move(chain.front());
}

}  // namespace zo::mds
