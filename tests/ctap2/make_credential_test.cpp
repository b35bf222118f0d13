// The core's own makeCredential on an open connection: the protocol-one PIN token before it,
// what the key receives, and the failure of each step.

#include "ctap2/make_credential.hpp"

#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include "ctap2/protocol_one_pin_token.hpp"
#include "ctap2/status.hpp"
#include "hex_bytes.hpp"
#include "make_credential_reply_pieces.hpp"
#include "qvd/cbor/writer.hpp"
#include "scripted_pin_key.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;
using ctap2_test::ScriptedPinKey;
using softkey::KeyConfig;

// Plugging in and opening must use the same path. It names a device of the software backend, not
// one of the machine.
constexpr const char* kPath = "/dev/hidraw3";

// The handlers return whole replies, status byte first, while ReplyPieces supplies only the body
// behind it.
std::vector<std::uint8_t> successful(const std::vector<std::uint8_t>& reply) {
  std::vector<std::uint8_t> message{kStatusOk};
  message.insert(message.end(), reply.begin(), reply.end());
  return message;
}

// A software key with a connection already opened to it. The order of the members matters: the
// backend is built on the clock, and the key reference comes from the backend. The object must
// stay where it was built, because the handler captures `this` and the connection points at the
// clock.
struct RawConnectionToSoftKey {
  softkey::FakeClock clock;
  softkey::SoftHidBackend backend{clock};
  softkey::SoftKey& key;
  ctaphid::Connection connection;
  // The parameters of each makeCredential without the command byte, so a test can decode them as
  // CBOR directly.
  std::vector<std::vector<std::uint8_t>> make_credential_requests;

  // The default key has the PIN 1234 set. The connection is initialised here, before a test sends
  // its first command. EXPECT is used because ASSERT returns from the function, which a
  // constructor doesn't allow.
  explicit RawConnectionToSoftKey(KeyConfig config = KeyConfig::ctap20().with_pin("1234"))
      : key(backend.plug(kPath, std::move(config))) {
    connection = ctaphid::Connection{.device = std::move(backend.open(kPath).value()), .clock = &clock};
    EXPECT_TRUE(ctaphid::ctaphid_init(connection).ok());
    answer_make_credential(successful(ctap2_test::ReplyPieces().reply()));
  }

  // The key answers every makeCredential with `reply` (status byte first) and keeps the requests.
  void answer_make_credential(std::vector<std::uint8_t> reply) {
    // The reply is captured by value, so it outlives the call and can be sent more than once. A
    // second call replaces the handler, which is how tests swap out the good reply set by the
    // constructor.
    key.ctap().set(kCmdMakeCredential, [this, reply](std::span<const std::uint8_t> parameters) {
      make_credential_requests.emplace_back(parameters.begin(), parameters.end());
      return reply;
    });
  }

  // The command bytes in the order the key received them: 0x06 for clientPIN, 0x01 for
  // makeCredential. Tests use it to prove what was sent and also what was not.
  std::vector<std::uint8_t> commands() const {
    std::vector<std::uint8_t> commands;
    for (const auto& request : key.ctap_log()) commands.push_back(request.command);
    return commands;
  }
};

// The client data is fixed and not empty, so the hash that gets authenticated differs from the
// hash of no bytes.
MakeCredentialParams params_with(UserVerificationMode mode) {
  return MakeCredentialParams{.user_verification = std::move(mode), .rp_id = "example.com", .client_data = {1, 2, 3}};
}

// Computes the expected tag with OpenSSL directly instead of authenticate(), so a mistake there
// can't confirm itself. HMAC-SHA-256 writes 32 bytes, so the buffer needs that size before it is
// cut to 16.
std::vector<std::uint8_t> first_16_bytes_of_hmac(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> tag(32);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), tag.data(), &length);
  tag.resize(16);
  return tag;
}

// The parameter is the length of the PIN token in bytes.
class PinTokenOfEveryLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PinTokenOfEveryLength, AuthenticatesTheRequestUnchanged) {
  RawConnectionToSoftKey soft;
  // Takes over command 0x06 on the key. The handler it registers points back at this object, so it
  // has to live until the last request is answered.
  const ScriptedPinKey pin_key(soft.key, "1234", std::vector<std::uint8_t>(GetParam(), 0x5A));
  const MakeCredentialParams params = params_with(PinVerification{SecretText("1234")});

  auto reply = make_credential(soft.connection, params);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply->credential().credential_id, hex("0156d6dfddd44cb66065d89a7e246919"));

  ASSERT_EQ(soft.make_credential_requests.size(), 1u);
  auto request = cbor::decode(soft.make_credential_requests.front());
  ASSERT_TRUE(request.ok()) << request.error();
  const Sha256Digest hash = sha256(params.client_data).value();
  // The tag covers the hash of the client data, not the data, and is keyed with the whole token.
  // With the 48-byte token, using only its first 32 bytes would give a different tag.
  EXPECT_EQ(*request->find(8)->as_bytes(), first_16_bytes_of_hmac(pin_key.token(), hash));
  EXPECT_EQ(request->find(9)->as_int(), 1);
  // One request for the key agreement, one for the token, then the makeCredential itself.
  EXPECT_EQ(soft.commands(), (std::vector<std::uint8_t>{0x06, 0x06, 0x01}));
}

// All are multiples of 16, because the token is encrypted without padding and encrypt() refuses
// anything but whole blocks.
INSTANTIATE_TEST_SUITE_P(Tokens, PinTokenOfEveryLength, ::testing::Values(16, 32, 48));

TEST(MakeCredential, SendsThePinTokenRequestsAsFixedBytes) {
  RawConnectionToSoftKey soft;
  const ScriptedPinKey pin_key(soft.key, "1234", std::vector<std::uint8_t>(16, 0x01));
  ASSERT_TRUE(make_credential(soft.connection, params_with(PinVerification{SecretText("1234")})).ok());

  const auto& log = soft.key.ctap_log();
  ASSERT_EQ(log.size(), 3u);
  // A map of two entries: member 1 is protocol 1, member 2 is subcommand 2, getKeyAgreement.
  EXPECT_EQ(log[0].parameters, hex("a2" "0101" "0202"));
  auto token_request = log[1].decoded();
  ASSERT_TRUE(token_request.has_value());
  std::vector<std::int64_t> members;
  // This request is checked member by member, not as bytes: members 3 and 6 carry the platform's
  // public key and the encrypted PIN hash, for which the test has no fixed values.
  for (const auto& [key, value] : *token_request->as_map()) members.push_back(*key.as_int());
  EXPECT_EQ(members, (std::vector<std::int64_t>{1, 2, 3, 6}));
  EXPECT_EQ(token_request->find(1)->as_int(), 1);
  EXPECT_EQ(token_request->find(2)->as_int(), 5);
  // Member 3 of a COSE key is its algorithm, and -25 is the identifier CTAP2 prescribes for the
  // key agreement key.
  EXPECT_EQ(token_request->find(3)->find(3)->as_int(), -25);
  // The PIN hash is the first half of a SHA-256, 16 bytes. That is exactly one AES block, and
  // protocol one adds no IV to it.
  EXPECT_EQ(token_request->find(6)->as_bytes()->size(), 16u);
}

TEST(MakeCredential, WithoutAPinSendsOnlyTheRequest) {
  for (UserVerificationMode mode : {UserVerificationMode(TouchOnly{}), UserVerificationMode(BuiltInUv{})}) {
    // A new key for each mode, so that the log starts empty. The key has a PIN set, yet neither
    // mode asks for a token.
    RawConnectionToSoftKey soft;
    auto reply = make_credential(soft.connection, params_with(mode));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(soft.commands(), (std::vector<std::uint8_t>{0x01}));
  }
}

TEST(MakeCredential, AWrongPinIsTheKeysStatusAndNothingMoreIsSent) {
  RawConnectionToSoftKey soft;
  // No ScriptedPinKey here: the software key itself checks the PIN against the 1234 it was set up
  // with.
  auto reply = make_credential(soft.connection, params_with(PinVerification{SecretText("9999")}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.failure().status, kErrPinInvalid);
  // The refusal comes with the second clientPIN request, and the missing 0x01 shows that no
  // makeCredential follows it.
  EXPECT_EQ(soft.commands(), (std::vector<std::uint8_t>{0x06, 0x06}));
}

TEST(MakeCredential, AnswersTheKeysStatus) {
  RawConnectionToSoftKey soft;
  // A refusal is the status byte alone, with no body behind it.
  soft.answer_make_credential({kErrCredentialExcluded});
  auto reply = make_credential(soft.connection, params_with(TouchOnly{}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.failure().kind, FailureKind::KeyStatus);
  EXPECT_EQ(reply.failure().status, kErrCredentialExcluded);
}

TEST(MakeCredential, AnAnswerThatDoesNotDecodeNamesTheDecodersReason) {
  RawConnectionToSoftKey soft;
  std::vector<std::uint8_t> truncated = successful(ctap2_test::ReplyPieces().reply());
  // Cutting from the end keeps the success status in front, so the failure has to come from
  // decoding and not from the key's status.
  truncated.resize(truncated.size() / 2);
  soft.answer_make_credential(truncated);
  auto reply = make_credential(soft.connection, params_with(TouchOnly{}));
  ASSERT_FALSE(reply.ok());
  // rfind with position 0 matches only at the very start, so this is a prefix check. The decoder's
  // own detail follows and is left open.
  EXPECT_EQ(reply.error().rfind("登録応答の解析に失敗しました: makeCredential: the reply is not CBOR: ", 0), 0u)
      << reply.error();
}

// The replies to getKeyAgreement and getPinToken, and what the exchange fails with.
struct TokenExchangeCase {
  const char* name;
  // Left empty, the scripted key gives its own good answer; that is how the rows about the token
  // get past the first step.
  std::optional<std::vector<std::uint8_t>> key_agreement_reply;
  std::optional<std::vector<std::uint8_t>> token_reply;
  std::string text;     // the whole text, or its lead-in when `lead_in` is set
  bool lead_in;
  std::size_t requests;  // clientPIN requests the key received
  // Empty by default, so a row that leaves it out also demands that the failure carries no key
  // status.
  std::optional<std::uint8_t> status = {};  // the key's refusal carried as its status
};

// Builds a key agreement reply with a COSE key of kty 2, x in -2 and y in -3. With 31 bytes x has
// the wrong length; with 32 both coordinates are well formed, but the point is not on the curve.
std::vector<std::uint8_t> coordinate_reply(std::size_t x_size) {
  const cbor::Value key = cbor::Value::map({
      {cbor::Value::integer(1), cbor::Value::integer(2)},
      {cbor::Value::integer(-2), cbor::Value::bytes(cbor::Bytes(x_size, 0x01))},
      {cbor::Value::integer(-3), cbor::Value::bytes(cbor::Bytes(32, 0x02))},
  });
  return softkey::ok_reply(cbor::Value::map({{cbor::Value::integer(1), key}}));
}

class TokenExchangeFailure : public ::testing::TestWithParam<TokenExchangeCase> {};

TEST_P(TokenExchangeFailure, IsTold) {
  const TokenExchangeCase& c = GetParam();
  RawConnectionToSoftKey soft;
  ScriptedPinKey pin_key(soft.key, "1234", std::vector<std::uint8_t>(32, 0x07));
  pin_key.key_agreement_reply = c.key_agreement_reply;
  pin_key.token_reply = c.token_reply;

  auto token = get_pin_token(soft.connection, "1234");
  ASSERT_FALSE(token.ok());
  if (c.lead_in) {
    EXPECT_EQ(token.error().rfind(c.text, 0), 0u) << token.error();
    // Something must follow the lead-in, so a failure that gives no reason doesn't pass.
    EXPECT_GT(token.error().size(), c.text.size());
  } else {
    EXPECT_EQ(token.error(), c.text);
  }
  // Tells at which step the exchange stopped: 1 means that no token request went out after the bad
  // key agreement, 2 that the token reply was the problem.
  EXPECT_EQ(soft.key.ctap_log().size(), c.requests);
  EXPECT_EQ(token.failure().status, c.status);
}

// A success status, then the head of a one-entry map with nothing behind it, so the failure is the
// decoder's and not a key status.
const std::vector<std::uint8_t> kNotCbor = {0x00, 0xA1};

// The rows follow the exchange: first broken key agreement replies, then broken token replies.
// point_off_the_curve expects one request, because the shared secret is computed before the token
// is asked for.
INSTANTIATE_TEST_SUITE_P(
    Replies, TokenExchangeFailure,
    ::testing::Values(
        TokenExchangeCase{"x_of_31_bytes", coordinate_reply(31), {}, "鍵交換レスポンスに公開鍵がありません。", false, 1},
        TokenExchangeCase{"no_key_agreement", softkey::ok_reply(cbor::Value::map({})), {},
                          "鍵交換レスポンスに公開鍵がありません。", false, 1},
        TokenExchangeCase{"key_agreement_not_a_map", softkey::ok_reply(cbor::Value::array({})), {},
                          "鍵交換レスポンスに公開鍵がありません。", false, 1},
        TokenExchangeCase{"key_agreement_refused", std::vector<std::uint8_t>{kErrPinNotSet}, {},
                          "0x35 CTAP2_ERR_PIN_NOT_SET", false, 1, kErrPinNotSet},
        TokenExchangeCase{"key_agreement_not_cbor", kNotCbor, {}, "鍵交換レスポンス解析失敗: ", true, 1},
        TokenExchangeCase{"key_agreement_status_only", std::vector<std::uint8_t>{0x00}, {}, "鍵交換レスポンス解析失敗: ",
                          true, 1},
        TokenExchangeCase{"point_off_the_curve", coordinate_reply(32), {}, "ECDH 共有鍵計算失敗: ", true, 1},
        TokenExchangeCase{"token_not_cbor", {}, kNotCbor, "PIN トークン解析失敗: ", true, 2},
        TokenExchangeCase{"token_reply_not_a_map", {}, softkey::ok_reply(cbor::Value::array({cbor::Value::bytes({1})})),
                          "暗号化PINトークンの取得に失敗しました。", false, 2},
        TokenExchangeCase{"no_token", {}, softkey::ok_reply(cbor::Value::map({{cbor::Value::integer(2), cbor::Value::text("x")}})),
                          "暗号化PINトークンの取得に失敗しました。", false, 2},
        TokenExchangeCase{"token_not_whole_blocks", {},
                          softkey::ok_reply(cbor::Value::map({{cbor::Value::integer(2), cbor::Value::bytes(cbor::Bytes(15, 1))}})),
                          "PIN トークン復号失敗: ", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetPinToken, ReadsOnlyXAndYOfTheKeysCoseKeyAndTheLastOfRepeatedOnes) {
  RawConnectionToSoftKey soft;
  ScriptedPinKey pin_key(soft.key, "1234", std::vector<std::uint8_t>(32, 0x07));
  // Two keyAgreement members: the second replaces the first's x and y, and its kty says nonsense.
  const cbor::Value& own = pin_key.own_key_agreement();
  // Both coordinates have the proper 32 bytes, so taking the first member would not be stopped by
  // a length check.
  const cbor::Value wrong = cbor::Value::map({{cbor::Value::integer(-2), cbor::Value::bytes(cbor::Bytes(32, 0x09))},
                                              {cbor::Value::integer(-3), cbor::Value::bytes(cbor::Bytes(32, 0x09))}});
  // Only x and y are genuine. kty is 7 where an elliptic curve key has 2, and algorithm and curve
  // are missing, yet the exchange must succeed.
  const cbor::Value right = cbor::Value::map({{cbor::Value::integer(1), cbor::Value::integer(7)},
                                              {cbor::Value::integer(-2), *own.find(-2)},
                                              {cbor::Value::integer(-3), *own.find(-3)}});
  // Put together by hand to repeat a key: status 00, a map of two entries, then 01 with the wrong
  // key and 01 with the right one.
  std::vector<std::uint8_t> reply = hex("00" "a2" "01");
  for (const cbor::Bytes& piece : {cbor::encode(wrong), hex("01"), cbor::encode(right)}) {
    reply.insert(reply.end(), piece.begin(), piece.end());
  }
  pin_key.key_agreement_reply = reply;

  auto token = get_pin_token(soft.connection, "1234");
  ASSERT_TRUE(token.ok()) << token.error();
  // The scripted key hands out its token only if the PIN hash decrypts correctly, so equal tokens
  // prove that both sides derived the same secret.
  EXPECT_EQ(std::vector<std::uint8_t>(token->span().begin(), token->span().end()), pin_key.token());
}

// The PIN goes to the key exactly as given: a key that holds the PIN as set checks its own hash
// of it, so anything trimmed, normalised or refused for its length on the way would show.
struct PinTextCase {
  const char* name;
  std::string key_pin;
  std::string sent_pin;
  bool accepted;
};

class PinTextAsGiven : public ::testing::TestWithParam<PinTextCase> {};

TEST_P(PinTextAsGiven, IsHashedUnchanged) {
  const PinTextCase& c = GetParam();
  // Uses the software key's own PIN check, set up with the PIN of the row, instead of a scripted
  // one.
  RawConnectionToSoftKey soft(KeyConfig::ctap20().with_pin(c.key_pin));
  auto token = get_pin_token(soft.connection, c.sent_pin);
  if (c.accepted) {
    EXPECT_TRUE(token.ok()) << token.error();
  } else {
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.failure().status, kErrPinInvalid);
  }
}

// The accent cases look alike but differ in bytes: "cafe" plus a combining accent is 6 bytes, the
// composed form 5, so their hashes differ. The 1-character and 200-character PINs show that
// get_pin_token sets no length limits of its own.
INSTANTIATE_TEST_SUITE_P(
    Pins, PinTextAsGiven,
    ::testing::Values(PinTextCase{"blanks_kept", " 1234 ", " 1234 ", true},
                      PinTextCase{"blanks_not_trimmed", "1234", " 1234 ", false},
                      PinTextCase{"one_character", "7", "7", true},
                      PinTextCase{"longer_than_any_key_takes", std::string(200, '9'), std::string(200, '9'), true},
                      PinTextCase{"decomposed_as_set", "cafe\xCC\x81", "cafe\xCC\x81", true},
                      PinTextCase{"not_normalised", "cafe\xCC\x81", "caf\xC3\xA9", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvd::ctap2
