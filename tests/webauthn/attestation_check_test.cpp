// The attestation check: basic attestation with the test chain's certificate, self attestation
// (with the credential's algorithm and with another), none, certificates without an algorithm,
// a certificate whose key is not on the algorithm's curve, and a certificate that does not
// parse; and how a statement map is read.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "curve_keys.hpp"
#include "softkey/attestation_certificate.hpp"
#include "softkey/credential_key.hpp"
#include "webauthn/attestation_check.hpp"

namespace {

using qvd::cbor::Value;
using qvd::webauthn::AttestationStatement;
using qvd::webauthn::describe_attestation_certificate;
using qvd::webauthn::read_attestation_statement;
using qvd::webauthn::read_credential_public_key;
using softkey::Bytes;
using softkey::CredentialKey;

constexpr std::string_view kSubject = "C=ZZ, O=Soft Key, OU=Authenticator Attestation, CN=Soft Key Attestation 0042";

const Bytes kSignedData = softkey::bytes_of("authenticator data | client data hash");

struct AttestationCase {
  std::string name;
  AttestationStatement statement;
  std::int64_t credential_alg;
  std::optional<bool> verified;
  std::optional<std::string> subject;
};

std::vector<AttestationCase> attestation_cases() {
  const softkey::EcKey attestation_key = softkey::EcKey::generate();
  const Bytes certificate = softkey::issue_attestation_certificate(attestation_key, Bytes(16, 0xA1), "0042");
  const Bytes basic_signature = attestation_key.sign(kSignedData);
  const CredentialKey es256 = *CredentialKey::from_seed(-7, Bytes(32, 0x21));
  const CredentialKey eddsa = *CredentialKey::from_seed(-8, Bytes(32, 0x22));
  const Bytes other_data = softkey::bytes_of("authenticator data | another hash");
  const std::string subject(kSubject);
  const webauthn_test::Pkey p384_key = webauthn_test::key_on("P-384");
  const Bytes p384_certificate = webauthn_test::self_signed_certificate(p384_key.get(), "P-384 Attestation");
  const Bytes p384_signature = webauthn_test::signature_of(p384_key.get(), kSignedData);
  return {
      {"basic ES256 with a P-384 certificate", {-7, p384_signature, {p384_certificate}}, -7, false,
       "CN=P-384 Attestation"},
      {"basic with the test chain", {-7, basic_signature, {certificate, softkey::attestation_root_certificate()}}, -8,
       true, subject},
      {"basic over other data", {-7, attestation_key.sign(other_data), {certificate}}, -7, false, subject},
      {"basic signed by the credential", {-7, es256.sign(kSignedData), {certificate}}, -7, false, subject},
      {"certificates without alg", {0, basic_signature, {certificate}}, -7, std::nullopt, subject},
      {"certificate that does not parse", {-7, basic_signature, {Bytes{0x30, 0x03, 0x02, 0x01}}}, -7, std::nullopt,
       std::nullopt},
      {"self ES256", {-7, es256.sign(kSignedData), {}}, -7, true, std::nullopt},
      {"self EdDSA", {-8, eddsa.sign(kSignedData), {}}, -8, true, std::nullopt},
      {"self over other data", {-8, eddsa.sign(other_data), {}}, -8, false, std::nullopt},
      {"self with another algorithm", {-8, es256.sign(kSignedData), {}}, -7, false, std::nullopt},
      {"self without alg", {0, es256.sign(kSignedData), {}}, -7, false, std::nullopt},
      {"none", {0, {}, {}}, -7, std::nullopt, std::nullopt},
      {"certificates without signature", {-7, {}, {certificate}}, -7, std::nullopt, std::nullopt},
  };
}

TEST(DescribeAttestationCertificate, ByStatement) {
  const CredentialKey es256 = *CredentialKey::from_seed(-7, Bytes(32, 0x21));
  const CredentialKey eddsa = *CredentialKey::from_seed(-8, Bytes(32, 0x22));
  for (const AttestationCase& c : attestation_cases()) {
    const auto credential_key = read_credential_public_key((c.credential_alg == -7 ? es256 : eddsa).cose_key());
    const auto check = describe_attestation_certificate(c.statement, credential_key, kSignedData);
    EXPECT_EQ(check.verified, c.verified) << c.name;
    EXPECT_EQ(check.subject, c.subject) << c.name;
  }
}

TEST(ReadAttestationStatement, MembersOfTheirTypesOnly) {
  const Bytes certificate{0x30, 0x00};
  struct Case {
    std::string name;
    Value statement;
    std::int32_t alg;
    Bytes signature;
    std::size_t certificates;
  };
  const std::vector<Case> cases = {
      {"packed", Value::map({{Value::text("alg"), Value::integer(-7)}, {Value::text("sig"), Value::bytes({1, 2})},
                             {Value::text("x5c"), Value::array({Value::bytes(certificate), Value::bytes(certificate)})}}),
       -7, {1, 2}, 2},
      {"none", Value::map({}), 0, {}, 0},
      {"alg beyond 32 bits", Value::map({{Value::text("alg"), Value::integer(-4294967296)}}), 0, {}, 0},
      {"members of other types", Value::map({{Value::text("alg"), Value::text("-7")}, {Value::text("sig"), Value::text("x")},
                                             {Value::text("x5c"), Value::bytes(certificate)}}),
       0, {}, 0},
  };
  for (const Case& c : cases) {
    const AttestationStatement read = read_attestation_statement(c.statement);
    EXPECT_EQ(read.alg, c.alg) << c.name;
    EXPECT_EQ(read.signature, c.signature) << c.name;
    EXPECT_EQ(read.x5c.size(), c.certificates) << c.name;
  }
}

}  // namespace
