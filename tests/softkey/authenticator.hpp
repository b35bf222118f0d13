#pragma once
// The authenticator behind the key's CTAPHID interface: what it can do (read from its getInfo),
// what it stores persistently (PIN, retry counters, settings, discoverable credentials, the
// secret that seals credential ids and U2F key handles, signature counters), what it keeps in RAM
// and loses at power-up (key agreement key, PIN/UV auth token, consecutive wrong PINs,
// enumerations and assertions under way, a latched touch), and the faults a test ordered.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "qvd/clock.hpp"
#include "softkey/ctaphid_wire.hpp"
#include "softkey/fingerprint_sensor.hpp"
#include "softkey/key_config.hpp"
#include "softkey/key_crypto.hpp"
#include "softkey/resident_credential.hpp"
#include "softkey/user_presence.hpp"

namespace softkey {

inline constexpr int kMaxPinRetries = 8;
inline constexpr int kMaxUvRetries = 8;
// Wrong PINs in a row after which the key wants a power cycle.
inline constexpr int kPinAttemptsPerPowerUp = 3;
inline constexpr std::size_t kMaxPinBytes = 63;
inline constexpr std::uint64_t kDefaultMinPinLength = 4;

// What the key's configured getInfo says it can do.
struct Capabilities {
  bool ctap21 = false;  // versions list FIDO_2_1
  std::vector<std::uint64_t> pin_protocols;
  bool client_pin = false;             // option clientPin present
  bool permission_tokens = false;      // getPinUvAuthToken...WithPermissions (option pinUvAuthToken, or 2.1)
  bool built_in_uv = false;            // option uv present
  bool uv_configured = false;          // option uv true
  bool authenticator_config = false;   // option authnrCfg true
  bool set_min_pin_length = false;     // option setMinPINLength true
  bool always_uv = false;              // option alwaysUv present
  bool credential_management = false;  // option credMgmt or credentialMgmtPreview true
  bool bio_enrollment = false;         // option bioEnroll or userVerificationMgmtPreview present
  bool large_blobs = false;            // option largeBlobs present
  std::uint64_t max_rp_ids_for_min_pin_length = 0;
  std::set<std::uint8_t> credential_management_commands;
  // What makeCredential and getAssertion go by.
  Bytes aaguid;
  std::vector<std::int64_t> algorithms;        // algorithms listed; ES256 alone when none are
  bool resident_keys = false;                  // option rk true
  bool make_cred_uv_not_required = false;      // option makeCredUvNotRqd true
  bool hmac_secret = false;                    // extensions list hmac-secret
  std::optional<std::uint64_t> max_message_size;
  std::optional<std::uint64_t> max_credential_count_in_list;
  bool ignores_ids_past_list_limit = false;  // rather than refusing a longer list (KeyConfig)
  std::uint8_t unknown_client_pin_subcommand_status = 0x3E;  // (KeyConfig)
  std::optional<std::uint64_t> max_credential_id_length;
  std::set<std::uint8_t> bio_enrollment_commands;

  bool supports_protocol(std::uint64_t number) const;
};

Capabilities capabilities_of(const KeyConfig& config);

struct StoredPin {
  Bytes hash;  // LEFT(SHA-256(pin), 16)
  std::size_t code_points = 0;
};

// Kept across power cycles.
struct StoredState {
  std::optional<StoredPin> pin;
  int pin_retries = kMaxPinRetries;
  int uv_retries = kMaxUvRetries;
  bool force_pin_change = false;
  // As getInfo reports it; some keys report 0 and still want kDefaultMinPinLength.
  std::uint64_t min_pin_length = kDefaultMinPinLength;
  std::vector<std::string> min_pin_length_rp_ids;
  bool always_uv = false;
  std::vector<ResidentCredential> credentials;
  std::uint32_t u2f_counter = 0;
  // Signatures made with credentials of makeCredential, one counter for all of them. The
  // secret below also seals the ids of those credentials, so a fresh stored state forgets them.
  std::uint32_t sign_count = 0;
  Bytes key_wrapping_secret;
  EcKey attestation_key;
  Bytes attestation_certificate;
  std::vector<FingerprintTemplate> fingerprints;  // in enrolment order
};

// What a key stores when it leaves the factory, and again after a reset: fresh secrets, no PIN,
// no credentials, every setting at its default. The attestation key and its certificate were
// put in at the factory and survive a reset.
StoredState factory_state(EcKey attestation_key, Bytes attestation_certificate);

struct PinUvAuthToken {
  Bytes value;
  std::uint8_t protocol = 0;
  std::uint8_t permissions = 0;
  std::optional<std::string> rp_id;
};

// The replies an enumeration still has to give, one per getNext request.
struct Enumeration {
  std::uint8_t next_subcommand = 0;  // the getNext subcommand that continues it
  std::deque<qvd::cbor::Value> replies;
  std::uint64_t last_request = 0;  // the CTAP2 request that began or continued it
};

// The assertions a getAssertion still has to give, one per getNextAssertion.
struct NextAssertions {
  std::function<std::vector<std::uint8_t>()> next;  // the next one's reply
  std::size_t left = 0;
  std::uint64_t last_request = 0;  // the CTAP2 request that gave the last one
  qvd::Clock::time_point last_at;
};

// The fingerprint being enrolled: its template id and the good samples it still needs.
struct Enrollment {
  Bytes template_id;
  std::uint64_t remaining = 0;
};

// Set by a handler whose reply comes later (a capture waits for a finger); the CTAPHID layer
// takes it for that reply.
struct ReplyDelay {
  std::chrono::milliseconds after{0};
  KeepaliveStatus keepalive = KeepaliveStatus::None;
};

// Lost at every power-up.
struct VolatileState {
  EcKey key_agreement;
  int consecutive_pin_failures = 0;
  std::optional<PinUvAuthToken> token;
  std::optional<Enumeration> enumeration;
  std::optional<Enrollment> enrollment;
  std::optional<ReplyDelay> reply_delay;
  std::uint64_t ctap_requests = 0;  // CTAP2 requests since power-up, the current one included
  std::optional<NextAssertions> next_assertions;
};

// Misbehaviour a test ordered; kept across power cycles like the other faults.
struct TestFaults {
  std::map<std::string, std::uint8_t> failing_rp_enumerations;  // rp id -> status
  struct U2fAnswer {
    std::uint8_t instruction = 0;
    std::uint16_t status_word = 0;
    int times = 0;
  };
  std::vector<U2fAnswer> u2f_answers;
  int uv_mismatches = 0;  // built-in UV attempts still to fail
};

struct Authenticator {
  Authenticator(const KeyConfig& config, qvd::Clock& clock);

  // Power returns: RAM state is made afresh, touches latched before now are lost.
  void power_up();
  PinUvAuthToken& new_token(std::uint8_t protocol, std::uint8_t permissions, std::optional<std::string> rp_id);
  // The minimum a new PIN must meet, in code points.
  std::uint64_t min_pin_length() const;
  std::size_t remaining_discoverable_credentials() const;
  // Whether the key wants its user verified: a PIN is set or built-in UV is set up.
  bool protected_by_user_verification() const;
  // One attempt of built-in UV (the user's finger on the sensor): 0 when it matched, else the
  // status a key answers, each miss costing a UV retry.
  std::uint8_t match_built_in_uv();
  // Built-in UV can verify someone: on a key with a fingerprint sensor once a finger is
  // enrolled, on others as the configured option uv says.
  bool built_in_uv_ready() const;

  const KeyConfig& config;
  qvd::Clock& clock;
  Capabilities capabilities;
  StoredState stored;
  VolatileState ram;
  UserPresence presence;
  FingerprintSensor sensor;  // scripted by tests, kept across power cycles like the faults
  TestFaults faults;
};

}  // namespace softkey
