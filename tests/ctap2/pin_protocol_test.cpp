// PIN/UV auth protocols one and two against vectors computed apart from this code (Python's
// hashlib, hmac and the cryptography package's HKDF and AES-CBC) from fixed inputs:
// Z = 00 01 .. 1F, plaintext "1234" padded with zeros to 64 bytes, protocol-two IV 10 11 .. 1F.

#include "ctap2/pin_protocol.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <string_view>

#include "ctap2/client_pin.hpp"
#include "ctap2/sha256.hpp"
#include "hex_bytes.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;

// SHA-256 of Z, 32 bytes, which protocol one uses for both encryption and HMAC.
constexpr std::string_view kSharedOne = "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd";
// 64 bytes: the first 32 are the HMAC key, the last 32 the AES key.
constexpr std::string_view kSharedTwo =
    "a689b3b92a6ebab91192408da9c4f05c674a2bc5f938d613077716c719a8df39"
    "0f6ff2ef211829c11638ef2893ea02edf195658c0572393e7680d93bc2b58d44";
// 64 bytes, as long as the plaintext; the zero IV is not sent along.
constexpr std::string_view kCipherOne =
    "8ee0268f5f6c7d12a576d8df40763c922707ab0de43b8e43620b8d64c915fb73"
    "5ce6a227f45ac8a2a23b60d342d050d77fc5393988470a68e4ed9e9b85b1c980";
// 80 bytes: the 16-byte IV on the first line, then 64 bytes of cipher text.
constexpr std::string_view kCipherTwo =
    "101112131415161718191a1b1c1d1e1f"
    "1716007b7f2fe70135a56e45b4a6f3f448eaef385fac0b98ecd68f57559e6365"
    "6d1a027b41f3d597f537aa3ca9ec916f3af876c2bdd0cb0dcd80a8285c6f7a8f";

std::vector<std::uint8_t> z() { return hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"); }

// resize fills up with zeros. 64 bytes are four whole AES blocks, so no further padding is needed.
std::vector<std::uint8_t> padded_1234() {
  std::vector<std::uint8_t> pin{'1', '2', '3', '4'};
  pin.resize(64);
  return pin;
}

// Copies the secret into an ordinary vector, which can be compared with the output of hex().
std::vector<std::uint8_t> plain(const SecretBytes& secret) { return {secret.data(), secret.data() + secret.size()}; }

SecretBytes secret(std::string_view text) { return SecretBytes(hex(text)); }

// The views point at the constants above, which live as long as the program, so the cases can be
// copied freely.
struct VersionCase {
  PinProtocolVersion version;
  std::string_view shared;
  std::string_view cipher;
};

class PinProtocolVectors : public ::testing::TestWithParam<VersionCase> {};

TEST_P(PinProtocolVectors, DerivesTheSharedSecretFromZ) {
  auto shared = derive_shared_secret(GetParam().version, z());
  ASSERT_TRUE(shared.ok()) << shared.error();
  EXPECT_EQ(plain(*shared), hex(GetParam().shared));
}

TEST_P(PinProtocolVectors, DecryptsTheVector) {
  // For protocol two the IV is taken from the first 16 bytes of the vector, so the same call
  // serves both versions.
  auto decrypted = decrypt(GetParam().version, secret(GetParam().shared), hex(GetParam().cipher));
  ASSERT_TRUE(decrypted.ok()) << decrypted.error();
  EXPECT_EQ(plain(*decrypted), padded_1234());
}

// A round trip instead of a fixed result, since protocol two's output changes with its IV. It
// proves something because DecryptsTheVector pins decrypt() down on its own.
TEST_P(PinProtocolVectors, EncryptsSoThatDecryptionGivesThePlaintextBack) {
  const SecretBytes shared = secret(GetParam().shared);
  auto encrypted = encrypt(GetParam().version, shared, padded_1234());
  ASSERT_TRUE(encrypted.ok()) << encrypted.error();
  auto decrypted = decrypt(GetParam().version, shared, *encrypted);
  ASSERT_TRUE(decrypted.ok()) << decrypted.error();
  EXPECT_EQ(plain(*decrypted), padded_1234());
}

TEST_P(PinProtocolVectors, RefusesDataThatIsNotWholeBlocks) {
  const SecretBytes shared = secret(GetParam().shared);
  // One byte more than a block. For protocol two's decryption that is a full IV followed by a
  // single byte.
  const std::vector<std::uint8_t> odd(17, 0x41);
  EXPECT_FALSE(encrypt(GetParam().version, shared, odd).ok());
  EXPECT_FALSE(decrypt(GetParam().version, shared, odd).ok());
}

TEST_P(PinProtocolVectors, RefusesASharedSecretOfTheOtherProtocol) {
  // The secrets differ in length, 32 bytes against 64, and each version is given the other's.
  const SecretBytes wrong = secret(GetParam().version == PinProtocolVersion::one ? kSharedTwo : kSharedOne);
  EXPECT_FALSE(encrypt(GetParam().version, wrong, padded_1234()).ok());
}

INSTANTIATE_TEST_SUITE_P(Versions, PinProtocolVectors,
                         ::testing::Values(VersionCase{PinProtocolVersion::one, kSharedOne, kCipherOne},
                                           VersionCase{PinProtocolVersion::two, kSharedTwo, kCipherTwo}),
                         [](const auto& info) {
                           return info.param.version == PinProtocolVersion::one ? std::string("one")
                                                                                : std::string("two");
                         });

TEST(PinProtocolOne, EncryptsWithAZeroIv) {
  // Without a random part the output is the same each time, so it can be compared directly with
  // the vector.
  auto encrypted = encrypt(PinProtocolVersion::one, secret(kSharedOne), padded_1234());
  ASSERT_TRUE(encrypted.ok()) << encrypted.error();
  EXPECT_EQ(*encrypted, hex(kCipherOne));
}

TEST(PinProtocolTwo, PutsTheIvInFrontOfTheCipherText) {
  const std::array<std::uint8_t, kAesBlockSize> iv{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                                   0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};
  // encrypt() draws its own IV, so only this variant, which takes one, can reproduce the fixed
  // vector.
  auto encrypted = encrypt_with_iv(secret(kSharedTwo), iv, padded_1234());
  ASSERT_TRUE(encrypted.ok()) << encrypted.error();
  EXPECT_EQ(*encrypted, hex(kCipherTwo));
}

TEST(PinProtocolTwo, DrawsAFreshIvForEveryEncryption) {
  const SecretBytes shared = secret(kSharedTwo);
  auto first = encrypt(PinProtocolVersion::two, shared, padded_1234());
  auto second = encrypt(PinProtocolVersion::two, shared, padded_1234());
  // Both results are checked first, since the lines below dereference them.
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->size(), kAesBlockSize + 64);
  // Key and plaintext are the same, so only the IV can make the outputs differ. Two random IVs of
  // 16 bytes being equal is too unlikely to matter.
  EXPECT_NE(*first, *second);
}

TEST(PinProtocolTwo, RefusesACipherTextShorterThanItsIv) {
  // Four bytes can't hold the 16-byte IV. The length has to be checked before subtracting, as 4 -
  // 16 in an unsigned size would wrap round to a huge value.
  EXPECT_FALSE(decrypt(PinProtocolVersion::two, secret(kSharedTwo), hex("00112233")).ok());
}

TEST(PinProtocolAuthenticate, MatchesTheVectors) {
  const std::string_view message_text = "message to authenticate";
  const std::vector<std::uint8_t> message(message_text.begin(), message_text.end());
  // 32 bytes, half as long as the shared secret of protocol two. The two calls further down show
  // that both lengths are accepted as keys, and that protocol two keeps all 32 bytes of the HMAC.
  const auto token = hex("404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f");
  // Protocol one keeps the first 16 bytes of the HMAC.
  EXPECT_EQ(authenticate(PinProtocolVersion::one, hex(kSharedOne), message).value(), hex("c01a51e441c50a42cabe9edb1e890c56"));
  // Protocol two signs with the HMAC half of the shared secret, and with a token whole.
  EXPECT_EQ(authenticate(PinProtocolVersion::two, hex(kSharedTwo), message).value(),
            hex("375b2527869ccd7a3acf5bfa695675dba053ebacd73f38ace2bbd9658b0df795"));
  EXPECT_EQ(authenticate(PinProtocolVersion::two, token, message).value(),
            hex("ae48c755c9f782ce621b1703b48490f7dbe3961062005551b77c63bcbccfeac1"));
}

// With only FIPS implementations allowed and no FIPS provider loaded, OpenSSL has no SHA-256 and
// no HMAC to offer: what is made from them fails instead of going out empty or zero.
class OpenSslWithoutDigests : public ::testing::Test {
 protected:
  // The null context is OpenSSL's default one, so the switch affects the whole process and not
  // just this test.
  void SetUp() override { ASSERT_EQ(EVP_default_properties_enable_fips(nullptr, 1), 1); }
  // Must undo the switch, or tests that run later in the same process would find no digests
  // either. GoogleTest calls it even when SetUp fails.
  void TearDown() override { EVP_default_properties_enable_fips(nullptr, 0); }
};

// The same kinds of input succeed in the tests above, so a failure here comes from the missing
// digests. Each function built on them has to pass the error on.
TEST_F(OpenSslWithoutDigests, NothingIsHashedOrAuthenticated) {
  const std::vector<std::uint8_t> message{0x01, 0x02, 0x03};
  EXPECT_FALSE(authenticate(PinProtocolVersion::one, hex(kSharedOne), message).ok());
  EXPECT_FALSE(authenticate(PinProtocolVersion::two, hex(kSharedTwo), message).ok());
  EXPECT_FALSE(derive_shared_secret(PinProtocolVersion::one, z()).ok());
  EXPECT_FALSE(derive_shared_secret(PinProtocolVersion::two, z()).ok());
  EXPECT_FALSE(pin_hash("1234").ok());
  EXPECT_FALSE(sha256(message).ok());
  EXPECT_FALSE(append_sha256(message, std::array<std::uint8_t, 32>{}).ok());
}

}  // namespace
}  // namespace qvd::ctap2
