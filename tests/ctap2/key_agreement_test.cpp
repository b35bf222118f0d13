// The platform side of the clientPIN key agreement: ephemeral P-256 keys, the COSE form of
// their points, and the choice of PIN/UV auth protocol.

#include <gtest/gtest.h>

#include "ctap2/client_pin.hpp"
#include "ctap2/cose_key.hpp"
#include "ctap2/ecdh_p256.hpp"
#include "hex_bytes.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;

TEST(EphemeralKey, TwoKeysAgreeOnTheSharedPoint) {
  auto ours = EphemeralKey::generate();
  auto theirs = EphemeralKey::generate();
  ASSERT_TRUE(ours.ok() && theirs.ok());
  EXPECT_NE(ours->public_point(), theirs->public_point());
  auto one = ours->shared_x(theirs->public_point());
  auto other = theirs->shared_x(ours->public_point());
  ASSERT_TRUE(one.ok()) << one.error();
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(one->size(), 32u);
  EXPECT_TRUE(std::equal(one->span().begin(), one->span().end(), other->span().begin(), other->span().end()));
}

TEST(EphemeralKey, RefusesAPointOffTheCurve) {
  auto ours = EphemeralKey::generate();
  ASSERT_TRUE(ours.ok());
  EcPoint off_curve = ours->public_point();
  off_curve.y[31] ^= 0x01;
  EXPECT_FALSE(ours->shared_x(off_curve).ok());
}

TEST(CoseKey, WritesThePlatformKeyInCanonicalOrder) {
  EcPoint point;
  for (std::size_t i = 0; i < 32; ++i) {
    point.x[i] = static_cast<std::uint8_t>(i);
    point.y[i] = static_cast<std::uint8_t>(0x80 + i);
  }
  // {1: 2, 3: -25, -1: 1, -2: x, -3: y}: keys 1 and 3, then -1, -2, -3.
  std::vector<std::uint8_t> expected = {0xa5, 0x01, 0x02, 0x03, 0x38, 0x18, 0x20, 0x01, 0x21, 0x58, 0x20};
  expected.insert(expected.end(), point.x.begin(), point.x.end());
  expected.insert(expected.end(), {0x22, 0x58, 0x20});
  expected.insert(expected.end(), point.y.begin(), point.y.end());
  EXPECT_EQ(cbor::encode(p256_cose_key(point)), expected);
}

TEST(CoseKey, ReadsBackWhatItWrites) {
  auto key = EphemeralKey::generate();
  ASSERT_TRUE(key.ok());
  auto read = read_p256_cose_key(p256_cose_key(key->public_point()));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, key->public_point());
}

TEST(CoseKey, RefusesKeysThatAreNotP256Points) {
  const cbor::Bytes coordinate(32, 0x01);
  const auto key = [&](std::int64_t kty, std::int64_t crv, std::size_t x_size) {
    return cbor::Value::map({
        {cbor::Value::integer(1), cbor::Value::integer(kty)},
        {cbor::Value::integer(-1), cbor::Value::integer(crv)},
        {cbor::Value::integer(-2), cbor::Value::bytes(cbor::Bytes(x_size, 0x01))},
        {cbor::Value::integer(-3), cbor::Value::bytes(coordinate)},
    });
  };
  EXPECT_TRUE(read_p256_cose_key(key(2, 1, 32)).ok());
  EXPECT_FALSE(read_p256_cose_key(key(1, 1, 32)).ok());  // OKP
  EXPECT_FALSE(read_p256_cose_key(key(2, 2, 32)).ok());  // P-384
  EXPECT_FALSE(read_p256_cose_key(key(2, 1, 31)).ok());
  EXPECT_FALSE(read_p256_cose_key(cbor::Value::bytes(coordinate)).ok());
}

TEST(ChoosePinProtocol, PrefersOneWhenListedElseTwo) {
  struct Case {
    std::vector<std::uint64_t> listed;
    std::optional<PinProtocolVersion> chosen;
  };
  const Case cases[] = {
      {{1}, PinProtocolVersion::one},
      {{2, 1}, PinProtocolVersion::one},
      {{2}, PinProtocolVersion::two},
      {{}, PinProtocolVersion::one},
      {{3}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto chosen = choose_pin_protocol(c.listed);
    ASSERT_EQ(chosen.ok(), c.chosen.has_value()) << c.listed.size();
    if (c.chosen) {
      EXPECT_EQ(*chosen, *c.chosen);
    }
  }
}

}  // namespace
}  // namespace qvd::ctap2
