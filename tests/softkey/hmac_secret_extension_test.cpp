// hmac-secret on the software keys under PIN/UV auth protocols 1 and 2: outputs for one and two
// salts, the same for a salt whatever the protocol, other outputs with the user verified, and
// the statuses of inputs a key refuses.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "softkey/authenticator_data.hpp"
#include "softkey/credential_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using host::GetAssertionRequest;
using qvd::cbor::Value;

constexpr const char* kPin = "1234";
const Bytes kSalt1(32, 0x11);
const Bytes kSalt2(32, 0x22);

// The extension's input as a platform builds it, each member open to change.
struct Input {
  Value key_agreement;
  Bytes salt_enc;
  Bytes salt_auth;
  std::optional<std::int64_t> protocol;

  Value cbor() const {
    qvd::cbor::Map map{{Value::integer(1), key_agreement},
                       {Value::integer(2), Value::bytes(salt_enc)},
                       {Value::integer(3), Value::bytes(salt_auth)}};
    if (protocol) map.emplace_back(Value::integer(4), Value::integer(*protocol));
    return Value::map(std::move(map));
  }
};

class HmacSecret : public ::testing::Test {
 protected:
  explicit HmacSecret(KeyConfig config = KeyConfig::ctap21().with_pin(kPin)) : key(std::move(config), clock) {}

  Bytes make(bool hmac_secret = true, bool resident = false) {
    host::MakeCredentialRequest request;
    request.hmac_secret = hmac_secret;
    if (resident) request.rk = true;
    key.touch();
    const host::CtapReply reply = host.send(kCtapMakeCredential, request.cbor());
    EXPECT_EQ(reply.status, kCtap2Ok);
    return host::read_authenticator_data(*reply.member(2).as_bytes()).value_or(host::AuthenticatorData{}).credential_id;
  }

  Input input(host::PlatformPin& pin, const Bytes& salts) {
    EXPECT_EQ(pin.agree(), kCtap2Ok);
    const Bytes salt_enc = pin.encrypt(salts);
    Input made{pin.key_agreement(), salt_enc, pin.authenticate(pin.shared_secret(), salt_enc), std::nullopt};
    if (pin.protocol() == 2) made.protocol = 2;
    return made;
  }

  host::CtapReply get(GetAssertionRequest request, const Input& extension) {
    request.hmac_secret = extension.cbor();
    key.touch();
    return host.send(kCtapGetAssertion, request.cbor());
  }

  // The decrypted output of an assertion with the salts under `protocol`; empty when none came.
  Bytes output(std::uint8_t protocol, const Bytes& id, const Bytes& salts, bool verified = false) {
    host::PlatformPin pin(host, protocol);
    GetAssertionRequest request{.allow = {id}};
    if (verified) {
      request.pin_uv_auth_param = pin.authenticate(pin.token(kPin, kPermissionGetAssertion), request.client_data_hash);
      request.pin_uv_auth_protocol = protocol;
    }
    const host::CtapReply reply = get(request, input(pin, salts));
    EXPECT_EQ(reply.status, kCtap2Ok);
    const auto data = host::read_authenticator_data(*reply.member(2).as_bytes());
    if (!data || !data->extensions || data->extensions->find("hmac-secret") == nullptr) return {};
    return pin.decrypt(*data->extensions->find("hmac-secret")->as_bytes()).value_or(Bytes{});
  }

  FakeClock clock;
  SoftKey key;
  host::CtapHost host{key};
};

TEST_F(HmacSecret, GivesOneOutputPerSaltWhateverTheProtocol) {
  const Bytes id = make();
  const Bytes first = output(1, id, kSalt1);
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(output(2, id, kSalt1), first);
  const Bytes second = output(2, id, kSalt2);
  EXPECT_NE(second, first);
  EXPECT_EQ(output(1, id, host::concatenated(kSalt1, kSalt2)), host::concatenated(first, second));
  EXPECT_NE(output(1, make(), kSalt1), first) << "another credential, another CredRandom";
}

TEST_F(HmacSecret, GivesOtherOutputsWithTheUserVerified) {
  const Bytes id = make();
  for (const std::uint8_t protocol : {1, 2}) {
    const Bytes verified = output(protocol, id, kSalt1, true);
    ASSERT_EQ(verified.size(), 32u);
    EXPECT_EQ(output(protocol, id, kSalt1, true), verified);
    EXPECT_NE(output(protocol, id, kSalt1), verified);
  }
}

TEST_F(HmacSecret, GivesNothingForACredentialMadeWithoutIt) {
  const Bytes id = make(false);
  host::PlatformPin pin(host, 2);
  const host::CtapReply reply = get({.allow = {id}}, input(pin, kSalt1));
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(host::read_authenticator_data(*reply.member(2).as_bytes())->flags & kFlagExtensionData, 0);
}

class HmacSecretWithoutPin : public HmacSecret {
 protected:
  HmacSecretWithoutPin() : HmacSecret(KeyConfig::ctap21()) {}
};

TEST_F(HmacSecretWithoutPin, GivesEachDiscoverableCredentialItsOwnOutput) {
  make(true, true);
  host::MakeCredentialRequest other;
  other.hmac_secret = true;
  other.rk = true;
  other.user_id = {0x0B};
  key.touch();
  ASSERT_EQ(host.send(kCtapMakeCredential, other.cbor()).status, kCtap2Ok);
  host::PlatformPin pin(host, 2);
  const host::CtapReply first = get({}, input(pin, kSalt1));
  const host::CtapReply second = host.send(kCtapGetNextAssertion, std::vector<std::uint8_t>{});
  ASSERT_EQ(second.status, kCtap2Ok);
  auto output_of = [&pin](const host::CtapReply& reply) {
    const auto data = host::read_authenticator_data(*reply.member(2).as_bytes());
    return pin.decrypt(*data->extensions->find("hmac-secret")->as_bytes()).value_or(Bytes{});
  };
  EXPECT_EQ(output_of(first).size(), 32u);
  EXPECT_NE(output_of(first), output_of(second));
}

struct RefusalCase {
  const char* name;
  std::function<void(Input&)> spoil;
  std::uint8_t status;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class HmacSecretRefusal : public HmacSecret, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HmacSecretRefusal, AnswersTheStatusOfTheFault) {
  const Bytes id = make();
  host::PlatformPin pin(host, 2);
  Input spoilt = input(pin, kSalt1);
  GetParam().spoil(spoilt);
  EXPECT_EQ(get({.allow = {id}}, spoilt).status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HmacSecretRefusal,
    ::testing::Values(
        RefusalCase{"WrongSaltAuth", [](Input& input) { input.salt_auth[0] ^= 0x01; }, kCtap2ErrPinAuthInvalid},
        RefusalCase{"SaltAuthOfTheOtherProtocol", [](Input& input) { input.protocol.reset(); },
                    kCtap2ErrPinAuthInvalid},
        RefusalCase{"UnknownProtocol", [](Input& input) { input.protocol = 3; }, kCtap1ErrInvalidParameter},
        RefusalCase{"KeyAgreementOffTheCurve",
                    [](Input& input) {
                      qvd::cbor::Map cose = *input.key_agreement.as_map();
                      for (auto& [member, value] : cose) {
                        if (member == Value::integer(-3)) value = Value::bytes(Bytes(32, 0x01));
                      }
                      input.key_agreement = Value::map(std::move(cose));
                    },
                    kCtap1ErrInvalidParameter}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HmacSecret, RefusesSaltsThatAreNotOneOrTwo) {
  const Bytes id = make();
  host::PlatformPin pin(host, 2);
  EXPECT_EQ(get({.allow = {id}}, input(pin, Bytes(48, 0x33))).status, kCtap1ErrInvalidLength);
}

TEST_F(HmacSecret, RefusesInputsOfTheWrongShape) {
  const Bytes id = make();
  GetAssertionRequest request{.allow = {id}, .hmac_secret = Value::text("salt")};
  key.touch();
  EXPECT_EQ(host.send(kCtapGetAssertion, request.cbor()).status, kCtap2ErrCborUnexpectedType);
  request.hmac_secret = Value::map({{Value::integer(2), Value::bytes(Bytes(32, 0))}});
  EXPECT_EQ(host.send(kCtapGetAssertion, request.cbor()).status, kCtap2ErrMissingParameter);

  host::MakeCredentialRequest made;
  Value cbor = made.cbor();
  qvd::cbor::Map members = *cbor.as_map();
  members.emplace_back(Value::integer(6), Value::map({{Value::text("hmac-secret"), Value::integer(1)}}));
  EXPECT_EQ(host.send(kCtapMakeCredential, Value::map(std::move(members))).status, kCtap2ErrCborUnexpectedType);
}

class WithoutHmacSecret : public HmacSecret {
 protected:
  static KeyConfig config() {
    KeyConfig config = KeyConfig::ctap21();
    std::get<InfoShape>(config.info).extensions = std::vector<std::string>{"credProtect"};
    return config;
  }
  WithoutHmacSecret() : HmacSecret(config()) {}
};

TEST_F(WithoutHmacSecret, PassesTheExtensionOver) {
  key.touch();
  host::MakeCredentialRequest request;
  request.hmac_secret = true;
  const host::CtapReply made = host.send(kCtapMakeCredential, request.cbor());
  ASSERT_EQ(made.status, kCtap2Ok);
  const auto data = host::read_authenticator_data(*made.member(2).as_bytes());
  EXPECT_EQ(data->flags & kFlagExtensionData, 0);
  host::PlatformPin pin(host, 2);
  const host::CtapReply reply = get({.allow = {data->credential_id}}, input(pin, kSalt1));
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(host::read_authenticator_data(*reply.member(2).as_bytes())->extensions, std::nullopt);
}

}  // namespace
}  // namespace softkey
