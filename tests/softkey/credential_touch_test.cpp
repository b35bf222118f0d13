// makeCredential and getAssertion waiting for the user, as a host sees it on the clock: UPNEEDED
// keep-alives, then what each way the wait ends answers and leaves of the key.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "softkey/credential_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/raw_host.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace softkey {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "/dev/hidraw0";

struct Ending {
  std::uint8_t status = 0xFF;  // of the CTAPHID_CBOR reply; 0xFF: none came
  int up_needed = 0;           // UPNEEDED keep-alives before it
  std::chrono::milliseconds after{0};
};

enum class User { TouchesAfter250ms, DeniesAfter150ms, Nothing, CancelsAtTheSecondKeepalive };

struct WaitCase {
  const char* name;
  KeyConfig config;
  // The request, given a credential id the key knows.
  std::function<Bytes(const Bytes& known_id)> request;
  User user;
  std::uint8_t status;
  int up_needed;
  std::chrono::milliseconds after;
  std::size_t stored = 0;  // resident credentials on the key afterwards
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

Bytes message(std::uint8_t command, const qvd::cbor::Value& parameters) {
  Bytes bytes{command};
  const Bytes encoded = qvd::cbor::encode(parameters);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  return bytes;
}

Bytes resident_credential(const Bytes&) {
  host::MakeCredentialRequest request;
  request.rk = true;
  return message(kCtapMakeCredential, request.cbor());
}

Bytes excluding(const Bytes& known_id) {
  host::MakeCredentialRequest request;
  request.exclude = {known_id};
  return message(kCtapMakeCredential, request.cbor());
}

Bytes selection_probe(const Bytes&) {
  host::MakeCredentialRequest request;
  request.pin_uv_auth_param = Bytes{};
  request.pin_uv_auth_protocol = 1;
  return message(kCtapMakeCredential, request.cbor());
}

Bytes assertion(const Bytes& known_id) {
  return message(kCtapGetAssertion, host::GetAssertionRequest{.allow = {known_id}}.cbor());
}

Bytes assertion_of_unknown(const Bytes&) {
  return message(kCtapGetAssertion, host::GetAssertionRequest{.allow = {Bytes(51, 0x33)}}.cbor());
}

class CredentialTouch : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CredentialTouch, EndsAsTheUserDecides) {
  const WaitCase& c = GetParam();
  FakeClock clock;
  SoftHidBackend hid(clock);
  SoftKey& key = hid.plug(kPath, c.config);
  auto device = hid.open(kPath);
  ASSERT_TRUE(device.ok());
  const std::uint32_t cid = host::allocate_channel(**device);
  if (c.user == User::TouchesAfter250ms) key.touch_after(250ms);
  if (c.user == User::DeniesAfter150ms) key.deny_after(150ms);

  ASSERT_TRUE(host::write_message(**device, cid, kCmdCbor, c.request(key.add_credential("example.com"))));
  const auto start = clock.elapsed();
  Ending ending;
  for (int reads = 0; reads < 1000 && ending.status == 0xFF; ++reads) {
    const auto reply = host::read_message(**device, 1000);
    if (!reply || reply->cid != cid) continue;
    if (reply->command == kCmdKeepalive) {
      EXPECT_EQ(reply->payload, Bytes{static_cast<std::uint8_t>(KeepaliveStatus::UpNeeded)});
      if (++ending.up_needed == 2 && c.user == User::CancelsAtTheSecondKeepalive) {
        ASSERT_TRUE(host::write_message(**device, cid, kCmdCancel, {}));
        key.touch_after(1s);  // a late touch, with nothing left waiting for it
      }
      continue;
    }
    ASSERT_EQ(reply->command, kCmdCbor);
    ending.status = reply->payload.at(0);
    ending.after = clock.elapsed() - start;
  }
  EXPECT_EQ(ending.status, c.status);
  EXPECT_EQ(ending.up_needed, c.up_needed);
  EXPECT_EQ(ending.after, c.after);
  clock.advance(2s);
  key.run_due();
  EXPECT_EQ(key.stored().credentials.size(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CredentialTouch,
    ::testing::Values(WaitCase{"CredentialTouched", KeyConfig::ctap21(), resident_credential, User::TouchesAfter250ms,
                               kCtap2Ok, 2, 250ms, 1},
                      WaitCase{"CredentialDenied", KeyConfig::ctap21(), resident_credential, User::DeniesAfter150ms,
                               kCtap2ErrOperationDenied, 1, 150ms},
                      WaitCase{"CredentialNeverTouched", KeyConfig::ctap21(), resident_credential, User::Nothing,
                               kCtap2ErrUserActionTimeout, 299, 30s},
                      WaitCase{"CredentialCancelled", KeyConfig::ctap21(), resident_credential,
                               User::CancelsAtTheSecondKeepalive, kCtap2ErrKeepaliveCancel, 2, 200ms},
                      WaitCase{"ExcludedTouched", KeyConfig::ctap20(), excluding, User::TouchesAfter250ms,
                               kCtap2ErrCredentialExcluded, 2, 250ms},
                      WaitCase{"ExcludedAlsoWithoutATouch", KeyConfig::ctap21(), excluding, User::Nothing,
                               kCtap2ErrCredentialExcluded, 299, 30s},
                      WaitCase{"SelectionProbeTouched", KeyConfig::ctap21(), selection_probe, User::TouchesAfter250ms,
                               kCtap2ErrPinNotSet, 2, 250ms},
                      WaitCase{"SelectionProbeNeverTouched", KeyConfig::ctap21(), selection_probe, User::Nothing,
                               kCtap2ErrOperationDenied, 299, 30s},
                      WaitCase{"AssertionTouched", KeyConfig::ctap21(), assertion, User::TouchesAfter250ms, kCtap2Ok, 2,
                               250ms},
                      WaitCase{"AssertionNeverTouched", KeyConfig::ctap20(), assertion, User::Nothing,
                               kCtap2ErrUserActionTimeout, 299, 30s},
                      WaitCase{"Ctap20TellsOfNoCredentialOnlyAfterATouch", KeyConfig::ctap20(), assertion_of_unknown,
                               User::TouchesAfter250ms, kCtap2ErrNoCredentials, 2, 250ms},
                      WaitCase{"Ctap21TellsOfNoCredentialAtOnce", KeyConfig::ctap21(), assertion_of_unknown,
                               User::TouchesAfter250ms, kCtap2ErrNoCredentials, 0, 0ms}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace softkey
