// getAssertion and getNextAssertion as keys of CTAP 2.0 and 2.1 answer them: the statuses of a
// table of requests in each generation's order (and whether the answer cost a touch), and what
// the assertions hold: signatures over authenticatorData | clientDataHash, flags, counters, the
// discoverable credentials one by one, users, and the credential some keys leave out.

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

using namespace std::chrono_literals;
using host::Auth;
using host::GetAssertionRequest;
using qvd::cbor::Value;

constexpr const char* kPin = "1234";

struct StatusCase {
  const char* name;
  KeyConfig config;
  std::function<void(GetAssertionRequest&, const Bytes& known_id)> shape;
  Auth auth;
  std::uint8_t status;
  bool touched;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

void allowed(GetAssertionRequest& request, const Bytes& known_id) { request.allow = {Bytes(20, 0x01), known_id}; }
void unknown(GetAssertionRequest& request, const Bytes&) { request.allow = {Bytes(51, 0x02)}; }
void probe(GetAssertionRequest& request, const Bytes& known_id) {
  request.allow = {known_id};
  request.up = false;
}

KeyConfig with_short_ids() {
  KeyConfig config = KeyConfig::ctap21();
  std::get<InfoShape>(config.info).max_credential_id_length = 40;
  return config;
}

class GetAssertionStatus : public ::testing::TestWithParam<StatusCase> {
 protected:
  FakeClock clock;
  SoftKey key{GetParam().config, clock};
  host::CtapHost host{key};
};

TEST_P(GetAssertionStatus, AnswersInTheKeysOrder) {
  const StatusCase& c = GetParam();
  GetAssertionRequest request;
  c.shape(request, key.add_credential(request.rp_id));
  const auto proof = host::prove(host, c.config, c.auth, kPermissionGetAssertion, request.client_data_hash);
  ASSERT_TRUE(proof.has_value()) << "the key refused a token";
  request.pin_uv_auth_param = proof->pin_uv_auth_param;
  request.pin_uv_auth_protocol = proof->pin_uv_auth_protocol;
  const host::Answer answer = host::send_touching_if_asked(key, host, kCtapGetAssertion, request.cbor());
  EXPECT_EQ(answer.reply.status, c.status);
  EXPECT_EQ(answer.touched, c.touched);
}

std::vector<StatusCase> status_cases() {
  const KeyConfig ctap20 = KeyConfig::ctap20();
  const KeyConfig ctap20_pin = KeyConfig::ctap20().with_pin(kPin);
  const KeyConfig ctap21 = KeyConfig::ctap21();
  const KeyConfig ctap21_pin = KeyConfig::ctap21().with_pin(kPin);
  const KeyConfig always_uv = host::with_option(ctap21_pin, "alwaysUv", true);
  return {
      {"Ctap20SignsAfterATouch", ctap20, allowed, Auth::None, kCtap2Ok, true},
      {"Ctap21SignsAfterATouch", ctap21, allowed, Auth::None, kCtap2Ok, true},
      {"Ctap21WithPinSignsWithoutUv", ctap21_pin, allowed, Auth::None, kCtap2Ok, true},
      {"ProbesWithoutATouch", ctap21, probe, Auth::None, kCtap2Ok, false},
      {"Ctap20ProbesWithoutATouch", ctap20_pin, probe, Auth::Token, kCtap2Ok, false},
      // Who holds no credential: CTAP 2.0 tells only the user who touched, 2.1 anyone.
      {"Ctap20TellsOfNoCredentialAfterATouch", ctap20, unknown, Auth::None, kCtap2ErrNoCredentials, true},
      {"Ctap21TellsOfNoCredentialAtOnce", ctap21, unknown, Auth::None, kCtap2ErrNoCredentials, false},
      {"Ctap20ProbeTellsOfNoCredentialAtOnce", ctap20,
       [](GetAssertionRequest& r, const Bytes&) {
         r.allow = {Bytes(51, 0x02)};
         r.up = false;
       },
       Auth::None, kCtap2ErrNoCredentials, false},
      {"IdsLongerThanTheMaximumArePassedOver", with_short_ids(), allowed, Auth::None, kCtap2ErrNoCredentials, false},
      {"AnotherRelyingPartysIdIsUnknown", ctap21,
       [](GetAssertionRequest& r, const Bytes& id) {
         r.allow = {id};
         r.rp_id = "other.example";
       },
       Auth::None, kCtap2ErrNoCredentials, false},
      // Options.
      {"Ctap20RkOption", ctap20,
       [](GetAssertionRequest& r, const Bytes& id) {
         r.allow = {id};
         r.rk = true;
       },
       Auth::None, kCtap2ErrInvalidOption, false},
      {"Ctap21RkOption", ctap21,
       [](GetAssertionRequest& r, const Bytes& id) {
         r.allow = {id};
         r.rk = true;
       },
       Auth::None, kCtap2ErrUnsupportedOption, false},
      {"Ctap20UvWithoutBuiltInUv", ctap20,
       [](GetAssertionRequest& r, const Bytes& id) {
         r.allow = {id};
         r.uv = true;
       },
       Auth::None, kCtap2ErrUnsupportedOption, false},
      {"Ctap21UvWithoutBuiltInUv", ctap21,
       [](GetAssertionRequest& r, const Bytes& id) {
         r.allow = {id};
         r.uv = true;
       },
       Auth::None, kCtap2ErrInvalidOption, false},
      // The pinUvAuthParam, checked before a key tells whether it holds a credential.
      {"Ctap20ZeroLength", ctap20_pin, allowed, Auth::ZeroLength, kCtap2ErrPinInvalid, true},
      {"Ctap21ZeroLength", ctap21, allowed, Auth::ZeroLength, kCtap2ErrPinNotSet, true},
      {"Ctap20Token", ctap20_pin, allowed, Auth::Token, kCtap2Ok, true},
      {"Ctap21Token", ctap21_pin, allowed, Auth::Token, kCtap2Ok, true},
      {"WrongMac", ctap21_pin, allowed, Auth::WrongMac, kCtap2ErrPinAuthInvalid, false},
      {"Ctap20WrongMacBeforeNoCredential", ctap20_pin, unknown, Auth::WrongMac, kCtap2ErrPinAuthInvalid, false},
      {"TokenWithoutGaPermission", ctap21_pin, allowed, Auth::TokenWithoutPermission, kCtap2ErrPinAuthInvalid, false},
      {"TokenForAnotherRelyingParty", ctap21_pin, allowed, Auth::TokenForOtherRp, kCtap2ErrPinAuthInvalid, false},
      // alwaysUv.
      {"AlwaysUvWantsUv", always_uv, allowed, Auth::None, kCtap2ErrPuatRequired, false},
      {"AlwaysUvWithAToken", always_uv, allowed, Auth::Token, kCtap2Ok, true},
      {"AlwaysUvLetsAProbeThrough", always_uv, probe, Auth::None, kCtap2Ok, false},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, GetAssertionStatus, ::testing::ValuesIn(status_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A key with credentials made through makeCredential, and a platform asking for assertions.
class Assertions : public ::testing::Test {
 protected:
  explicit Assertions(KeyConfig config = KeyConfig::ctap21()) : key(std::move(config), clock) {}

  struct Made {
    Bytes id;
    Value public_key;
  };

  Made make(host::MakeCredentialRequest request) {
    key.touch();
    const host::CtapReply reply = host.send(kCtapMakeCredential, request.cbor());
    EXPECT_EQ(reply.status, kCtap2Ok);
    const Value data = reply.member(2);
    if (data.as_bytes() == nullptr) return {};
    const auto read = host::read_authenticator_data(*data.as_bytes());
    if (!read || !read->public_key) return {};
    return {read->credential_id, *read->public_key};
  }

  Made make_resident(std::string user) {
    host::MakeCredentialRequest request;
    request.rk = true;
    request.user_id = Bytes(user.begin(), user.end());
    request.user_name = std::move(user);
    return make(request);
  }

  host::CtapReply get(const GetAssertionRequest& request) {
    key.touch();
    return host.send(kCtapGetAssertion, request.cbor());
  }

  // The reply's signature checked with `credential`'s public key over the reply's authenticator
  // data and the request's clientDataHash.
  static bool signed_by(const Made& credential, const host::CtapReply& reply, const GetAssertionRequest& request) {
    const Value data = reply.member(2);
    const Value signature = reply.member(3);
    if (data.as_bytes() == nullptr || signature.as_bytes() == nullptr) return false;
    return host::verify_with_cose_key(
        credential.public_key, host::concatenated(*data.as_bytes(), request.client_data_hash), *signature.as_bytes());
  }

  static host::AuthenticatorData data_of(const host::CtapReply& reply) {
    return host::read_authenticator_data(*reply.member(2).as_bytes()).value_or(host::AuthenticatorData{});
  }

  static Value credential_of(const host::CtapReply& reply) { return *reply.member(1).find("id"); }

  FakeClock clock;
  SoftKey key;
  host::CtapHost host{key};
};

TEST_F(Assertions, AreSignedByTheAllowedCredential) {
  for (const std::int64_t algorithm : {-7, -8}) {
    host::MakeCredentialRequest made_request;
    made_request.algorithms = {algorithm};
    const Made made = make(made_request);
    const std::uint32_t made_at = key.stored().sign_count;
    GetAssertionRequest request{.allow = {Bytes(30, 0x01), made.id, key.add_credential("example.com")}};
    const host::CtapReply reply = get(request);
    ASSERT_EQ(reply.status, kCtap2Ok);
    EXPECT_EQ(credential_of(reply), Value::bytes(made.id)) << "the first id the key knows";
    EXPECT_TRUE(signed_by(made, reply, request));
    const auto data = data_of(reply);
    EXPECT_EQ(data.rp_id_hash, sha256(bytes_of("example.com")));
    EXPECT_EQ(data.flags, kFlagUserPresent);
    EXPECT_EQ(data.counter, made_at + 1);
    EXPECT_EQ(reply.member(4), Value()) << "no user for a non-resident credential";
    EXPECT_EQ(reply.member(5), Value()) << "no count with an allow list";
  }
}

TEST_F(Assertions, LeaveTheUserPresentFlagClearForAProbe) {
  const Made made = make({});
  const GetAssertionRequest request{.allow = {made.id}, .up = false};
  const host::CtapReply reply = host.send(kCtapGetAssertion, request.cbor());
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(data_of(reply).flags, 0);
  EXPECT_TRUE(signed_by(made, reply, request));
}

TEST_F(Assertions, GiveTheDiscoverableCredentialsMostRecentFirst) {
  const Made alice = make_resident("alice");
  const Made bob = make_resident("bob");
  make({});
  const GetAssertionRequest request;
  const host::CtapReply first = get(request);
  ASSERT_EQ(first.status, kCtap2Ok);
  EXPECT_EQ(first.member(5), Value::integer(2));
  EXPECT_EQ(credential_of(first), Value::bytes(bob.id));
  EXPECT_TRUE(signed_by(bob, first, request));
  EXPECT_EQ(first.member(4), Value::map({{Value::text("id"), Value::bytes(bytes_of("bob"))}}))
      << "no names without user verification";

  const host::CtapReply second = host.send(kCtapGetNextAssertion, std::vector<std::uint8_t>{});
  ASSERT_EQ(second.status, kCtap2Ok);
  EXPECT_EQ(second.member(5), Value());
  EXPECT_EQ(credential_of(second), Value::bytes(alice.id));
  EXPECT_TRUE(signed_by(alice, second, request));
  EXPECT_GT(data_of(second).counter, data_of(first).counter);
  EXPECT_EQ(host.send(kCtapGetNextAssertion, std::vector<std::uint8_t>{}).status, kCtap2ErrNotAllowed);
}

TEST_F(Assertions, SignWithResidentCredentialsATestStoredWithoutAnIdOfItsOwn) {
  key.add_resident_credential({.rp_id = "example.com", .user_id = {0x0A}, .credential_id = Bytes(16, 0x0A)});
  const GetAssertionRequest request;
  EXPECT_EQ(get(request).status, kCtap2ErrNoCredentials) << "an id of the test's own cannot sign";

  const ResidentCredential stored = key.add_resident_credential({.rp_id = "example.com", .user_id = {0x0B}});
  const host::CtapReply reply = get(request);
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(credential_of(reply), Value::bytes(stored.credential_id));
  EXPECT_TRUE(signed_by({stored.credential_id, *stored.public_key}, reply, request));
}

TEST_F(Assertions, NameTheUserOnlyToAVerifiedUser) {
  host::PlatformPin pin(host, 2);
  ASSERT_EQ(pin.set_pin(kPin).status, kCtap2Ok);
  host::MakeCredentialRequest made_request;
  made_request.rk = true;
  made_request.pin_uv_auth_param =
      pin.authenticate(pin.token(kPin, kPermissionMakeCredential), made_request.client_data_hash);
  made_request.pin_uv_auth_protocol = 2;
  make(made_request);

  GetAssertionRequest request;
  request.pin_uv_auth_param = pin.authenticate(pin.token(kPin, kPermissionGetAssertion), request.client_data_hash);
  request.pin_uv_auth_protocol = 2;
  const host::CtapReply reply = get(request);
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(data_of(reply).flags, kFlagUserPresent | kFlagUserVerified);
  EXPECT_EQ(reply.member(4), Value::map({{Value::text("id"), Value::bytes(made_request.user_id)},
                                         {Value::text("name"), Value::text("alice")},
                                         {Value::text("displayName"), Value::text("Display alice")}}));
}

struct NextCase {
  const char* name;
  std::function<void(SoftKey&, host::CtapHost&, FakeClock&)> between;
  std::uint8_t status;
};

void PrintTo(const NextCase& c, std::ostream* out) { *out << c.name; }

class NextAssertion : public Assertions, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextAssertion, FollowsOnlyDirectlyAndWithinThirtySeconds) {
  make_resident("alice");
  make_resident("bob");
  ASSERT_EQ(get({}).status, kCtap2Ok);
  GetParam().between(key, host, clock);
  // A channel of its own, as the one before does not outlive a power cycle.
  host::CtapHost next_host(key);
  EXPECT_EQ(next_host.send(kCtapGetNextAssertion, std::vector<std::uint8_t>{}).status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextAssertion,
    ::testing::Values(NextCase{"Directly", [](SoftKey&, host::CtapHost&, FakeClock&) {}, kCtap2Ok},
                      NextCase{"AfterThirtySeconds",
                               [](SoftKey&, host::CtapHost&, FakeClock& clock) { clock.advance(30s); }, kCtap2Ok},
                      NextCase{"Later", [](SoftKey&, host::CtapHost&, FakeClock& clock) { clock.advance(30001ms); },
                               kCtap2ErrNotAllowed},
                      NextCase{"AfterAnotherRequest",
                               [](SoftKey&, host::CtapHost& host, FakeClock&) {
                                 host.send(kCtapGetInfo, std::vector<std::uint8_t>{});
                               },
                               kCtap2ErrNotAllowed},
                      NextCase{"AfterAPowerCycle", [](SoftKey& key, host::CtapHost&, FakeClock&) { key.power_cycle(); },
                               kCtap2ErrNotAllowed}),
    [](const auto& info) { return std::string(info.param.name); });

class LeavingOutTheCredential : public Assertions {
 protected:
  static KeyConfig config() {
    KeyConfig config = KeyConfig::ctap21();
    config.omits_credential_of_single_allowed_id = true;
    return config;
  }
  LeavingOutTheCredential() : Assertions(config()) {}
};

TEST_F(LeavingOutTheCredential, DoesSoOnlyForAnAllowListOfOneId) {
  const Made made = make({});
  const GetAssertionRequest alone{.allow = {made.id}};
  const host::CtapReply reply = get(alone);
  ASSERT_EQ(reply.status, kCtap2Ok);
  EXPECT_EQ(reply.member(1), Value());
  EXPECT_TRUE(signed_by(made, reply, alone));
  const host::CtapReply with_another = get({.allow = {Bytes(16, 0x09), made.id}});
  ASSERT_EQ(with_another.status, kCtap2Ok);
  EXPECT_EQ(credential_of(with_another), Value::bytes(made.id));
}

TEST_F(Assertions, FindNothingMadeBeforeAFactoryReset) {
  const Made made = make_resident("alice");
  const Bytes other = key.add_credential("example.com");
  key.power_cycle();
  host::CtapHost after_power_up(key);
  key.touch();
  ASSERT_EQ(after_power_up.send(kCtapReset, std::vector<std::uint8_t>{}).status, kCtap2Ok);
  key.touch();
  EXPECT_EQ(after_power_up.send(kCtapGetAssertion, GetAssertionRequest{.allow = {made.id, other}}.cbor()).status,
            kCtap2ErrNoCredentials);
  EXPECT_EQ(after_power_up.send(kCtapGetAssertion, GetAssertionRequest{}.cbor()).status, kCtap2ErrNoCredentials);
}

}  // namespace
}  // namespace softkey
