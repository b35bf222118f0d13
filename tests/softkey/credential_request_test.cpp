// makeCredential and getAssertion requests a key cannot read, and the status it answers for
// each: a missing member, a member of another type, a list longer than the key takes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "softkey/credential_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

struct MalformedCase {
  const char* name;
  std::uint8_t command;
  std::function<void(qvd::cbor::Map&)> spoil;
  std::uint8_t status;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

Value member_map(std::initializer_list<std::pair<const char*, Value>> members) {
  qvd::cbor::Map map;
  for (const auto& [name, value] : members) map.emplace_back(Value::text(name), value);
  return Value::map(std::move(map));
}

// The member `key` set to `value`, added when absent; std::nullopt removes it.
std::function<void(qvd::cbor::Map&)> member(std::int64_t key, std::optional<Value> value) {
  return [key, value](qvd::cbor::Map& map) {
    std::erase_if(map, [key](const auto& entry) { return entry.first == Value::integer(key); });
    if (value) map.emplace_back(Value::integer(key), *value);
  };
}

Value descriptor_list(std::size_t count) { return host::descriptors(std::vector<Bytes>(count, Bytes(16, 0x01))); }

class MalformedRequest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRequest, IsRefusedWithItsStatus) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  host::CtapHost host(key);
  const MalformedCase& c = GetParam();
  Value request =
      c.command == kCtapMakeCredential ? host::MakeCredentialRequest{}.cbor() : host::GetAssertionRequest{}.cbor();
  qvd::cbor::Map members = *request.as_map();
  c.spoil(members);
  key.touch();
  EXPECT_EQ(host.send(c.command, Value::map(std::move(members))).status, c.status);
}

const Value kPublicKey = Value::text("public-key");

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequest,
    ::testing::Values(
        MalformedCase{"CredentialWithoutClientDataHash", kCtapMakeCredential, member(1, std::nullopt),
                      kCtap2ErrMissingParameter},
        MalformedCase{"CredentialWithoutRp", kCtapMakeCredential, member(2, std::nullopt), kCtap2ErrMissingParameter},
        MalformedCase{"RpWithoutId", kCtapMakeCredential, member(2, member_map({{"name", Value::text("Example")}})),
                      kCtap2ErrMissingParameter},
        MalformedCase{"RpIdOfBytes", kCtapMakeCredential, member(2, member_map({{"id", Value::bytes({0x65})}})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"UserWithoutId", kCtapMakeCredential, member(3, member_map({{"name", Value::text("alice")}})),
                      kCtap2ErrMissingParameter},
        MalformedCase{"UserIdOfText", kCtapMakeCredential, member(3, member_map({{"id", Value::text("alice")}})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"CredentialWithoutAlgorithms", kCtapMakeCredential, member(4, std::nullopt),
                      kCtap2ErrMissingParameter},
        MalformedCase{"AlgorithmsNotAList", kCtapMakeCredential, member(4, member_map({{"alg", Value::integer(-7)}})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"AlgorithmWithoutAlg", kCtapMakeCredential,
                      member(4, Value::array({member_map({{"type", kPublicKey}})})), kCtap2ErrMissingParameter},
        MalformedCase{"AlgorithmOfText", kCtapMakeCredential,
                      member(4, Value::array({member_map({{"alg", Value::text("ES256")}, {"type", kPublicKey}})})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"ExcludedWithoutId", kCtapMakeCredential,
                      member(5, Value::array({member_map({{"type", kPublicKey}})})), kCtap2ErrMissingParameter},
        MalformedCase{"ExcludedNotAMap", kCtapMakeCredential, member(5, Value::array({Value::bytes({0x01})})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"ExcludeListLongerThanTheMaximum", kCtapMakeCredential, member(5, descriptor_list(9)),
                      kCtap2ErrLimitExceeded},
        MalformedCase{"ExcludeListAtTheMaximum", kCtapMakeCredential, member(5, descriptor_list(8)), kCtap2Ok},
        MalformedCase{"OptionNotABoolean", kCtapMakeCredential, member(7, member_map({{"rk", Value::integer(1)}})),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{"UnknownOptionPassedOver", kCtapMakeCredential,
                      member(7, member_map({{"ep", Value::integer(1)}})), kCtap2Ok},
        MalformedCase{"ProtocolOfText", kCtapMakeCredential, member(9, Value::text("1")), kCtap2ErrCborUnexpectedType},
        MalformedCase{"AssertionWithoutRpId", kCtapGetAssertion, member(1, std::nullopt), kCtap2ErrMissingParameter},
        MalformedCase{"AssertionWithoutClientDataHash", kCtapGetAssertion, member(2, std::nullopt),
                      kCtap2ErrMissingParameter},
        MalformedCase{"ClientDataHashOfText", kCtapGetAssertion, member(2, Value::text("hash")),
                      kCtap2ErrCborUnexpectedType},
        MalformedCase{
            "AllowedOfAnotherType", kCtapGetAssertion,
            member(3, Value::array({member_map({{"id", Value::bytes({0x01})}, {"type", Value::integer(1)}})})),
            kCtap2ErrCborUnexpectedType},
        MalformedCase{"AllowListLongerThanTheMaximum", kCtapGetAssertion, member(3, descriptor_list(9)),
                      kCtap2ErrLimitExceeded},
        MalformedCase{"ExtensionsNotAMap", kCtapGetAssertion, member(4, Value::array({})),
                      kCtap2ErrCborUnexpectedType}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedRequest, ThatIsNoMapOrNoCborIsRefused) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  host::CtapHost host(key);
  for (const std::uint8_t command : {kCtapMakeCredential, kCtapGetAssertion}) {
    EXPECT_EQ(host.send(command, Value::array({})).status, kCtap2ErrCborUnexpectedType);
    EXPECT_EQ(host.send(command, std::vector<std::uint8_t>{0xA1, 0x01}).status, kCtap2ErrInvalidCbor);
  }
}

// A key that ignores the ids past its limit reads the first eight and takes the request as if
// the rest were not there: its own credential in ninth place goes unseen.
TEST(ListLimit, AKeyThatIgnoresTheIdsPastItSeesOnlyTheFirstOnes) {
  FakeClock clock;
  KeyConfig config = KeyConfig::ctap21();
  config.ignores_ids_past_list_limit = true;
  SoftKey key(config, clock);
  host::CtapHost host(key);
  const Bytes own = key.add_credential("example.com");
  std::vector<Bytes> others(8, Bytes(16, 0x01));
  std::vector<Bytes> own_eighth = others;
  own_eighth[7] = own;
  std::vector<Bytes> own_ninth = others;
  own_ninth.push_back(own);
  struct Placement {
    std::vector<Bytes> list;
    std::uint8_t make_credential;
    std::uint8_t get_assertion;
  };
  for (const auto& [list, make_credential, get_assertion] :
       {Placement{own_eighth, kCtap2ErrCredentialExcluded, kCtap2Ok},
        Placement{own_ninth, kCtap2Ok, kCtap2ErrNoCredentials}}) {
    key.touch();
    EXPECT_EQ(host.send(kCtapMakeCredential, host::MakeCredentialRequest{.exclude = list}.cbor()).status,
              make_credential);
    key.touch();
    EXPECT_EQ(host.send(kCtapGetAssertion, host::GetAssertionRequest{.allow = list}.cbor()).status, get_assertion);
  }
}

}  // namespace
}  // namespace softkey
