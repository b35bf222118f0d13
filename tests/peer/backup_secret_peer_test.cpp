// libfido2 as an independent peer of our backup secrets: the hmac-secret output it obtains for a
// credential and a salt is the one our restore obtains, and the other way round, with the PIN in
// both or in neither. libfido2 picks PIN protocol two where a key lists it, our client one.

#include <gtest/gtest.h>

#include <string>

#include "fido/relying_parties.hpp"
#include "peer/peer_credentials.hpp"
#include "peer/peer_key.hpp"
#include "qvd/service.hpp"

namespace {

using peer::PeerKey;
using qvd::ByteString;
using softkey::KeyConfig;

const std::string kBackupRp(qvd::fido::kBackupRelyingParty.id);

struct KeyCase {
  const char* name;
  KeyConfig config;
  const char* pin;  // given to both clients; nullptr: neither
};

class BackupSecretPeer : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { ASSERT_EQ(peer.open_status, FIDO_OK) << fido_strerr(peer.open_status); }

  qvd::OptionalPin our_pin() const {
    return GetParam().pin ? std::optional(qvd::SecretText(GetParam().pin)) : std::nullopt;
  }

  // libfido2's hmac-secret output for the credential and the salt.
  ByteString their_output(const ByteString& credential_id, const std::array<std::uint8_t, 32>& salt) {
    peer::Assertion assertion = peer::assertion_request(
        kBackupRp.c_str(), {.allowed = {credential_id}, .salts = std::vector<unsigned char>(salt.begin(), salt.end())});
    peer.key.touch();
    EXPECT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), GetParam().pin), FIDO_OK);
    return peer::hmac_secret_of(assertion.get());
  }

  PeerKey peer{GetParam().config.with_pin("1234")};
  qvd::DeviceService service{peer.hid, peer.clock};
};

TEST_P(BackupSecretPeer, OurRestoreObtainsWhatLibfido2Obtains) {
  peer::Credential credential = peer::credential_request(kBackupRp.c_str(), {});
  peer.key.touch();
  ASSERT_EQ(fido_dev_make_cred(peer.device.get(), credential.get(), GetParam().pin), FIDO_OK);
  const ByteString id = peer::credential_id(credential.get());
  std::array<std::uint8_t, 32> salt{};
  salt.fill(0x3C);

  const ByteString theirs = their_output(id, salt);
  ASSERT_EQ(theirs.size(), 32u);
  peer.key.touch();
  auto ours = service.handle_request(qvd::RecoverHmacSecretForRestore{.credential_id = id, .pin = our_pin(), .salt = salt},
                                     qvd::discarding_sink());
  ASSERT_TRUE(ours.ok()) << ours.error();
  EXPECT_EQ(*ours, qvd::Json(theirs));
}

TEST_P(BackupSecretPeer, Libfido2ObtainsWhatOurDerivationGave) {
  peer.key.touch();
  peer.key.touch();
  auto tuple = service.handle_request(qvd::DeriveHmacSecretForBackup{.pin = our_pin()}, qvd::discarding_sink());
  ASSERT_TRUE(tuple.ok()) << tuple.error();
  const ByteString salt_bytes = (*tuple)[1].get<ByteString>();
  std::array<std::uint8_t, 32> salt{};
  std::copy_n(salt_bytes.begin(), salt.size(), salt.begin());
  EXPECT_EQ(their_output((*tuple)[0].get<ByteString>(), salt), (*tuple)[2].get<ByteString>());
}

INSTANTIATE_TEST_SUITE_P(Keys, BackupSecretPeer,
                         ::testing::Values(KeyCase{"Ctap21WithPin", KeyConfig::ctap21(), "1234"},
                                           KeyCase{"Ctap21WithoutPin", KeyConfig::ctap21(), nullptr},
                                           KeyCase{"Ctap20WithPin", KeyConfig::ctap20(), "1234"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
