// makeCredential as keys of CTAP 2.0 and 2.1 answer it: the statuses of a table of requests in
// each generation's order of checks (and whether the answer cost a touch), and what a made
// credential holds: authenticator data, attestation chained to the test root, resident storage.

#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "softkey/attestation_certificate.hpp"
#include "softkey/authenticator_data.hpp"
#include "softkey/credential_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using host::Auth;
using host::MakeCredentialRequest;
using qvd::cbor::Value;

constexpr const char* kPin = "1234";

struct StatusCase {
  const char* name;
  KeyConfig config;
  std::function<void(MakeCredentialRequest&)> shape;
  Auth auth;
  bool exclude_a_known_id;
  std::uint8_t status;
  bool touched;  // the answer came only after a touch
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

KeyConfig without_uv_not_required() {
  return host::with_option(KeyConfig::ctap21().with_pin(kPin), "makeCredUvNotRqd", false);
}
KeyConfig always_uv(KeyConfig config) { return host::with_option(std::move(config), "alwaysUv", true); }
KeyConfig with_built_in_uv(bool set_up) { return host::with_option(KeyConfig::ctap21(), "uv", set_up); }
KeyConfig without_room() {
  KeyConfig config = KeyConfig::ctap21();
  config.discoverable_capacity = 0;
  return config;
}

void keep(MakeCredentialRequest&) {}
void resident(MakeCredentialRequest& request) { request.rk = true; }
void unsupported_algorithm(MakeCredentialRequest& request) { request.algorithms = {-257}; }

class MakeCredentialStatus : public ::testing::TestWithParam<StatusCase> {
 protected:
  FakeClock clock;
  SoftKey key{GetParam().config, clock};
  host::CtapHost host{key};
};

TEST_P(MakeCredentialStatus, AnswersInTheKeysOrder) {
  const StatusCase& c = GetParam();
  MakeCredentialRequest request;
  if (c.exclude_a_known_id) request.exclude = {Bytes(20, 0x77), key.add_credential(request.rp_id)};
  c.shape(request);
  const auto proof = host::prove(host, c.config, c.auth, kPermissionMakeCredential, request.client_data_hash);
  ASSERT_TRUE(proof.has_value()) << "the key refused a token";
  request.pin_uv_auth_param = proof->pin_uv_auth_param;
  request.pin_uv_auth_protocol = proof->pin_uv_auth_protocol;
  const std::size_t stored = key.stored().credentials.size();

  const host::Answer answer = host::send_touching_if_asked(key, host, kCtapMakeCredential, request.cbor());
  EXPECT_EQ(answer.reply.status, c.status);
  EXPECT_EQ(answer.touched, c.touched);
  EXPECT_EQ(key.stored().credentials.size(), stored + (c.status == kCtap2Ok && request.rk == true ? 1 : 0));
}

std::vector<StatusCase> status_cases() {
  const KeyConfig ctap20 = KeyConfig::ctap20();
  const KeyConfig ctap20_pin = KeyConfig::ctap20().with_pin(kPin);
  const KeyConfig ctap21_pre_pin = KeyConfig::ctap21_pre().with_pin(kPin);
  const KeyConfig ctap21 = KeyConfig::ctap21();
  const KeyConfig ctap21_pin = KeyConfig::ctap21().with_pin(kPin);
  return {
      // Touch only on keys without a PIN, and keys that do not ask for one.
      {"Ctap20MakesOneWithATouch", ctap20, keep, Auth::None, false, kCtap2Ok, true},
      {"Ctap21MakesOneWithATouch", ctap21, keep, Auth::None, false, kCtap2Ok, true},
      {"Ctap21WithPinMakesANonResidentOneWithoutUv", ctap21_pin, keep, Auth::None, false, kCtap2Ok, true},
      {"Ctap21WithPinWantsUvForAResidentOne", ctap21_pin, resident, Auth::None, false, kCtap2ErrPuatRequired, false},
      {"Ctap21WithoutUvNotRequiredWantsUv", without_uv_not_required(), keep, Auth::None, false, kCtap2ErrPuatRequired,
       false},
      {"Ctap20WithPinWantsThePin", ctap20_pin, keep, Auth::None, false, kCtap2ErrPuatRequired, false},
      {"Ctap21PreWithPinWantsThePin", ctap21_pre_pin, keep, Auth::None, false, kCtap2ErrPuatRequired, false},
      // The exclude list: CTAP 2.0 looks at it first, 2.1 after the user checks.
      {"Ctap20ExcludesAfterATouch", ctap20, keep, Auth::None, true, kCtap2ErrCredentialExcluded, true},
      {"Ctap20WithPinExcludesBeforeAskingForThePin", ctap20_pin, keep, Auth::None, true, kCtap2ErrCredentialExcluded,
       true},
      {"Ctap20ExcludesBeforeTheAlgorithm", ctap20, unsupported_algorithm, Auth::None, true, kCtap2ErrCredentialExcluded,
       true},
      {"Ctap20ExcludesBeforeTheMac", ctap20_pin, keep, Auth::WrongMac, true, kCtap2ErrCredentialExcluded, true},
      {"Ctap21ExcludesAfterATouch", ctap21_pin, keep, Auth::None, true, kCtap2ErrCredentialExcluded, true},
      {"Ctap21ExcludesWithAToken", ctap21_pin, keep, Auth::Token, true, kCtap2ErrCredentialExcluded, true},
      {"Ctap21WantsUvBeforeExcluding", ctap21_pin, resident, Auth::None, true, kCtap2ErrPuatRequired, false},
      {"Ctap21ChecksTheAlgorithmBeforeExcluding", ctap21, unsupported_algorithm, Auth::None, true,
       kCtap2ErrUnsupportedAlgorithm, false},
      {"Ctap21ChecksTheMacBeforeExcluding", ctap21_pin, keep, Auth::WrongMac, true, kCtap2ErrPinAuthInvalid, false},
      {"Ctap21ChecksTheProtocolBeforeExcluding", ctap21_pin, keep, Auth::MacUnderProtocol3, true,
       kCtap1ErrInvalidParameter, false},
      {"AnIdOfAnotherRelyingPartyIsNotExcluded", ctap21,
       [](MakeCredentialRequest& request) { request.rp_id = "other.example"; }, Auth::None, true, kCtap2Ok, true},
      // Algorithms and options.
      {"Ctap20MakesNoEdDsa", ctap20, [](MakeCredentialRequest& r) { r.algorithms = {-8}; }, Auth::None, false,
       kCtap2ErrUnsupportedAlgorithm, false},
      {"Ctap21TakesTheFirstAlgorithmItMakes", ctap21,
       [](MakeCredentialRequest& r) {
         r.algorithms = {-257, -8, -7};
       },
       Auth::None, false, kCtap2Ok, true},
      {"UnsupportedAlgorithm", ctap21, unsupported_algorithm, Auth::None, false, kCtap2ErrUnsupportedAlgorithm, false},
      {"ResidentOnAKeyWithout", host::with_option(ctap20, "rk", false), resident, Auth::None, false,
       kCtap2ErrUnsupportedOption, false},
      {"UpFalse", ctap21, [](MakeCredentialRequest& r) { r.up = false; }, Auth::None, false, kCtap2ErrInvalidOption,
       false},
      {"Ctap20UvWithoutBuiltInUv", ctap20, [](MakeCredentialRequest& r) { r.uv = true; }, Auth::None, false,
       kCtap2ErrUnsupportedOption, false},
      {"Ctap21UvWithoutBuiltInUv", ctap21, [](MakeCredentialRequest& r) { r.uv = true; }, Auth::None, false,
       kCtap2ErrInvalidOption, false},
      {"UvNotSetUp", with_built_in_uv(false), [](MakeCredentialRequest& r) { r.uv = true; }, Auth::None, false,
       kCtap2ErrInvalidOption, false},
      {"UvSetUp", with_built_in_uv(true), [](MakeCredentialRequest& r) { r.uv = true; }, Auth::None, false, kCtap2Ok,
       true},
      {"UvIsPassedOverWithAToken", ctap21_pin, [](MakeCredentialRequest& r) { r.uv = true; }, Auth::Token, false,
       kCtap2Ok, true},
      // The pinUvAuthParam.
      {"Ctap20ZeroLengthWithoutPin", ctap20, keep, Auth::ZeroLength, false, kCtap2ErrPinNotSet, true},
      {"Ctap20ZeroLengthWithPin", ctap20_pin, keep, Auth::ZeroLength, false, kCtap2ErrPinInvalid, true},
      {"Ctap21ZeroLengthWithoutPin", ctap21, keep, Auth::ZeroLength, false, kCtap2ErrPinNotSet, true},
      {"Ctap21ZeroLengthWithPin", ctap21_pin, resident, Auth::ZeroLength, false, kCtap2ErrPinInvalid, true},
      {"Ctap20Token", ctap20_pin, resident, Auth::Token, false, kCtap2Ok, true},
      {"Ctap21Token", ctap21_pin, resident, Auth::Token, false, kCtap2Ok, true},
      {"MacWithoutPinSet", ctap21, keep, Auth::WrongMac, false, kCtap2ErrPinNotSet, false},
      {"Ctap20MacWithoutPinSet", ctap20, keep, Auth::WrongMac, false, kCtap2ErrPinNotSet, false},
      {"WrongMac", ctap21_pin, keep, Auth::WrongMac, false, kCtap2ErrPinAuthInvalid, false},
      {"MacWithoutProtocol", ctap21_pin, keep, Auth::MacWithoutProtocol, false, kCtap2ErrMissingParameter, false},
      {"MacUnderProtocol3", ctap20_pin, keep, Auth::MacUnderProtocol3, false, kCtap1ErrInvalidParameter, false},
      {"TokenWithoutMcPermission", ctap21_pin, keep, Auth::TokenWithoutPermission, false, kCtap2ErrPinAuthInvalid,
       false},
      {"TokenForAnotherRelyingParty", ctap21_pin, keep, Auth::TokenForOtherRp, false, kCtap2ErrPinAuthInvalid, false},
      // alwaysUv.
      {"AlwaysUvWithoutPin", always_uv(ctap21), keep, Auth::None, false, kCtap2ErrPinNotSet, false},
      {"AlwaysUvWithPin", always_uv(ctap21_pin), keep, Auth::None, false, kCtap2ErrPuatRequired, false},
      {"AlwaysUvWithAToken", always_uv(ctap21_pin), keep, Auth::Token, false, kCtap2Ok, true},
      {"AlwaysUvWithBuiltInUv", always_uv(with_built_in_uv(true)), keep, Auth::None, false, kCtap2Ok, true},
      // Room for resident credentials.
      {"KeyStoreFull", without_room(), resident, Auth::None, false, kCtap2ErrKeyStoreFull, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeCredentialStatus, ::testing::ValuesIn(status_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A key and a platform on it, for what a made credential holds.
class MadeCredential : public ::testing::Test {
 protected:
  explicit MadeCredential(KeyConfig config = KeyConfig::ctap21()) : key(std::move(config), clock) {}

  host::CtapReply make(const MakeCredentialRequest& request) {
    key.touch();
    return host.send(kCtapMakeCredential, request.cbor());
  }

  static host::AuthenticatorData data_of(const host::CtapReply& reply) {
    const Value data = reply.member(2);
    if (data.as_bytes() == nullptr) return {};
    return host::read_authenticator_data(*data.as_bytes()).value_or(host::AuthenticatorData{});
  }

  FakeClock clock;
  SoftKey key;
  host::CtapHost host{key};
};

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Certificate certificate_of(const Bytes& der) {
  const unsigned char* in = der.data();
  return Certificate(d2i_X509(nullptr, &in, static_cast<long>(der.size())), X509_free);
}

std::string subject_entry(X509* certificate, int nid) {
  char text[256] = {0};
  X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), nid, text, sizeof(text));
  return text;
}

TEST_F(MadeCredential, HoldsAPackedAttestationThatChainsToTheTestRoot) {
  MakeCredentialRequest request;
  const host::CtapReply reply = make(request);
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(reply.member(1), Value::text("packed"));
  const Value statement = reply.member(3);
  EXPECT_EQ(*statement.find("alg"), Value::integer(-7));
  const Bytes& certificate_der = *statement.find("x5c")->as_array()->at(0).as_bytes();
  const Bytes signed_data = host::concatenated(*reply.member(2).as_bytes(), request.client_data_hash);
  EXPECT_TRUE(host::verify_with_certificate(certificate_der, signed_data, *statement.find("sig")->as_bytes()));

  const Certificate certificate = certificate_of(certificate_der);
  const Certificate root = certificate_of(attestation_root_certificate());
  ASSERT_TRUE(certificate && root);
  EXPECT_EQ(X509_verify(certificate.get(), X509_get0_pubkey(root.get())), 1) << "issued by the test root";
  EXPECT_EQ(X509_get_version(certificate.get()), X509_VERSION_3);
  EXPECT_EQ(subject_entry(certificate.get(), NID_organizationalUnitName), "Authenticator Attestation");
  EXPECT_FALSE(subject_entry(certificate.get(), NID_countryName).empty());
  EXPECT_FALSE(subject_entry(certificate.get(), NID_organizationName).empty());
  EXPECT_EQ(X509_check_ca(certificate.get()), 0) << "no authority";

  const auto& aaguid = key.config().info_shape()->aaguid;
  const int at = X509_get_ext_by_OBJ(certificate.get(), OBJ_txt2obj("1.3.6.1.4.1.45724.1.1.4", 1), -1);
  ASSERT_GE(at, 0);
  const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(X509_get_ext(certificate.get(), at));
  Bytes expected{0x04, 0x10};
  expected.insert(expected.end(), aaguid.begin(), aaguid.end());
  EXPECT_EQ(Bytes(value->data, value->data + value->length), expected);
  EXPECT_EQ(data_of(reply).aaguid, Bytes(aaguid.begin(), aaguid.end()));
}

class SelfAttested : public MadeCredential {
 protected:
  static KeyConfig config() {
    KeyConfig config = KeyConfig::ctap21();
    config.attestation = KeyConfig::Attestation::Self;
    return config;
  }
  SelfAttested() : MadeCredential(config()) {}
};

TEST_F(SelfAttested, SignsWithTheNewCredentialItself) {
  for (const std::int64_t algorithm : {-7, -8}) {
    MakeCredentialRequest request;
    request.algorithms = {algorithm};
    const host::CtapReply reply = make(request);
    ASSERT_EQ(reply.status, kCtap2Ok);
    const Value statement = reply.member(3);
    EXPECT_EQ(*statement.find("alg"), Value::integer(algorithm));
    EXPECT_EQ(statement.find("x5c"), nullptr);
    const auto data = data_of(reply);
    ASSERT_TRUE(data.public_key);
    EXPECT_EQ(*data.public_key->find(3), Value::integer(algorithm));
    EXPECT_TRUE(host::verify_with_cose_key(*data.public_key,
                                           host::concatenated(*reply.member(2).as_bytes(), request.client_data_hash),
                                           *statement.find("sig")->as_bytes()));
  }
}

class Unattested : public MadeCredential {
 protected:
  static KeyConfig config() {
    KeyConfig config = KeyConfig::ctap20();
    config.attestation = KeyConfig::Attestation::None;
    return config;
  }
  Unattested() : MadeCredential(config()) {}
};

TEST_F(Unattested, SendsAnEmptyStatement) {
  const host::CtapReply reply = make({});
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(reply.member(1), Value::text("none"));
  EXPECT_EQ(reply.member(3), Value::map({}));
}

TEST_F(MadeCredential, ReportsTheRelyingPartyFlagsCounterAndExtensions) {
  MakeCredentialRequest request;
  request.hmac_secret = true;
  const auto first = data_of(make(request));
  EXPECT_EQ(first.rp_id_hash, sha256(bytes_of("example.com")));
  EXPECT_EQ(first.flags, kFlagUserPresent | kFlagAttestedCredentialData | kFlagExtensionData);
  EXPECT_EQ(first.extensions, Value::map({{Value::text("hmac-secret"), Value::boolean(true)}}));
  EXPECT_EQ(first.credential_id.empty(), false);

  const auto second = data_of(make({}));
  EXPECT_EQ(second.flags, kFlagUserPresent | kFlagAttestedCredentialData) << "no extension asked for";
  EXPECT_GT(second.counter, first.counter);
  EXPECT_NE(second.credential_id, first.credential_id);
}

TEST_F(MadeCredential, StoresResidentCredentialsOnePerUser) {
  MakeCredentialRequest alice;
  alice.rk = true;
  MakeCredentialRequest bob = alice;
  bob.user_id = {0x0B};
  bob.user_name = "bob";
  ASSERT_EQ(make(alice).status, kCtap2Ok);
  ASSERT_EQ(make(bob).status, kCtap2Ok);
  alice.user_name = "alice again";
  const auto again = data_of(make(alice));

  const auto& stored = key.stored().credentials;
  ASSERT_EQ(stored.size(), 2u) << "the same user's credential is replaced";
  EXPECT_EQ(stored[0].user_name, "bob");
  EXPECT_EQ(stored[1].user_name, "alice again");
  EXPECT_EQ(stored[1].credential_id, again.credential_id);
  EXPECT_EQ(stored[1].public_key, again.public_key);
  EXPECT_EQ(stored[1].rp_name, "Example");
}

TEST_F(MadeCredential, VerifiedWithATokenThatServesOneRequest) {
  host::PlatformPin pin(host, 2);
  ASSERT_EQ(pin.set_pin(kPin).status, kCtap2Ok);
  const Bytes token = pin.token(kPin, kPermissionMakeCredential | kPermissionGetAssertion);
  MakeCredentialRequest request;
  request.pin_uv_auth_param = pin.authenticate(token, request.client_data_hash);
  request.pin_uv_auth_protocol = 2;
  const host::CtapReply reply = make(request);
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(data_of(reply).flags & kFlagUserVerified, kFlagUserVerified);
  EXPECT_EQ(make(request).status, kCtap2ErrPinAuthInvalid) << "the touch took the token's permissions";
}

class BuiltInUv : public MadeCredential {
 protected:
  BuiltInUv() : MadeCredential(always_uv(with_built_in_uv(true))) {}
};

TEST_F(BuiltInUv, VerifiesAtTheTouchAndCountsMisses) {
  const host::CtapReply matched = make({});
  ASSERT_EQ(matched.status, kCtap2Ok);
  EXPECT_EQ(data_of(matched).flags & kFlagUserVerified, kFlagUserVerified);

  key.fail_next_uv(kMaxUvRetries);
  for (int miss = 1; miss < kMaxUvRetries; ++miss) EXPECT_EQ(make({}).status, kCtap2ErrUvInvalid);
  EXPECT_EQ(make({}).status, kCtap2ErrUvBlocked);
  EXPECT_EQ(key.stored().uv_retries, 0);
  EXPECT_EQ(host.send(kCtapMakeCredential, MakeCredentialRequest{}.cbor()).status, kCtap2ErrUvBlocked)
      << "refused without waiting for a touch";
}

TEST_F(MadeCredential, RefusesAMessageLongerThanItsMaximum) {
  MakeCredentialRequest request;
  // Ids longer than the key's maxCredentialIdLength are passed over, but they still take room.
  for (int i = 0; i < 8; ++i) request.exclude.push_back(Bytes(150, static_cast<std::uint8_t>(i)));
  ASSERT_GT(qvd::cbor::encode(request.cbor()).size(), 1200u);
  EXPECT_EQ(make(request).status, kCtap2ErrRequestTooLarge);
  request.exclude.resize(5);
  ASSERT_LE(qvd::cbor::encode(request.cbor()).size(), 1200u);
  EXPECT_EQ(make(request).status, kCtap2Ok);
}

}  // namespace
}  // namespace softkey
