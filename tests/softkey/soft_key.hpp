#pragma once
// One software FIDO key at the 64-byte report level: it takes output reports, answers with input
// reports, and lets time pass on its clock for keep-alives, delayed replies and message timeouts.
// It knows nothing of how its reports travel, so the same key serves in-process tests and the
// key program reached over a socket.
//
// Not thread-safe: whoever carries its reports (SoftHidBackend) serialises the calls; tests
// script a key (touches, credentials, faults) while no request is running on it.
//
// What a test can set up or script
// --------------------------------
// Key shape (KeyConfig, key_config.hpp), fixed when the key is made:
//   KeyConfig::ctap20() / ctap21_pre() / ctap21() / u2f_only() / from_fixture(file, id)
//   .with_pin("1234")                  a PIN is set (getInfo clientPin true); a shape that lists
//                                      clientPin true without a PIN starts with kDefaultPin
//   .with_credential_management({..})  which of 0x0A and 0x41 the key answers; unset: credMgmt
//                                      gives both, credentialMgmtPreview gives 0x41, else none;
//                                      a command not answered gets CTAP1_ERR_INVALID_COMMAND
//   .with_bio_enrollment({..})         a fingerprint sensor answering 0x09, 0x40 or both (the
//                                      options bioEnroll / userVerificationMgmtPreview and uv
//                                      listed, true once a finger is enrolled)
//   fingerprint_sensor                 fingerprintKind, maxCaptureSamplesRequiredForEnroll (the
//                                      good samples an enrolment takes), maxTemplateFriendlyName
//                                      (a number, 0, or unset: not reported), the status of an
//                                      empty enumeration (0x2C or 0x2E), room for templates
//   pin_retries, uv_retries            starting counters (8 each)
//   discoverable_capacity              room for discoverable credentials (25)
//   u2f_register_needs_p1_zero         U2F register with P1 other than 0x00 answers 0x6A86
//   touch_timeout                      how long a request waits for a touch (30 s)
//   attestation                        of new credentials: packed with the test root's chain
//                                      (attestation_certificate.hpp), packed self, or none
//   omits_credential_of_single_allowed_id   assertions leave the credential out when the allow
//                                      list held one id, as some keys do
//   ignores_ids_past_list_limit        exclude and allow lists longer than maxCredentialCountInList
//                                      are read up to it, the rest ignored, as some keys do
//   leaves_uv_flag_clear               the user is verified, the UV flag is never set
//   unknown_client_pin_subcommand_status   what a clientPIN subcommand the key lacks answers
//                                      (0x3E, or 0x7F as some 2.1-PRE firmware does)
//   serial, product, vendor_id, ...    the HID identity the backends list
//   getInfo members as starting state: options alwaysUv, uv (built-in UV; true: set up),
//   authnrCfg, setMinPINLength, pinUvAuthToken, credMgmt / credentialMgmtPreview; members
//   forcePINChange, minPINLength, pinUvAuthProtocols (the protocols the key takes: 1, 2 or both),
//   remainingDiscoverableCredentials, maxRPIDsForSetMinPINLength; for credentials: algorithms
//   (ES256 and EdDSA are made; ES256 alone when none are listed), options rk and
//   makeCredUvNotRqd, extensions hmac-secret, maxMsgSize (a longer CTAP2 message answers
//   CTAP2_ERR_REQUEST_TOO_LARGE), maxCredentialCountInList (a longer list answers
//   CTAP2_ERR_LIMIT_EXCEEDED), maxCredentialIdLength (longer ids are passed over), the AAGUID.
// The key's getInfo then follows its state: clientPin, alwaysUv, makeCredUvNotRqd, credMgmt,
// credentialMgmtPreview, forcePINChange, minPINLength, remainingDiscoverableCredentials and U2F_V2
// (gone while alwaysUv is on) report what is true now. Raw fixture replies are sent unchanged.
//
// On a key, while it runs:
//   touch(), touch_after(ms), touches_at({t...})   user presence on the key's clock; one touch
//       serves one request that needs it; without one U2F answers 0x6985 and the host polls
//   deny_after(ms)                                 the user refuses the request waiting for a
//       touch: CTAP2_ERR_OPERATION_DENIED
//   A CTAP2 request that waits for a touch (authenticatorReset, factory_reset.hpp; makeCredential
//   and getAssertion) sends UPNEEDED keep-alives until the touch, a denial, touch_timeout
//   (CTAP2_ERR_USER_ACTION_TIMEOUT, or what the request answers then) or a CTAPHID_CANCEL on its
//   channel (CTAP2_ERR_KEEPALIVE_CANCEL). A touch made before the request serves it at once. A
//   touch scripted for after a cancel (a late touch) finds nothing waiting: it would have wiped
//   the key had no cancel come.
//   Reset is taken only within 10 s of power-up, so a test replugs the key or keeps its clock
//   there; a wipe gives the key its factory state (no PIN, no credentials, fresh secrets).
//   add_credential(rp_id, algorithm, hmac_secret)  a non-resident credential as makeCredential
//       makes it (ES256 or EdDSA); returns its id, which is all there is of it
//   add_resident_credential({rp_id, rp_name, user_id, user_name, user_display_name,
//       credential_id, public_key, cred_protect})   names are bytes, sent as CBOR text strings
//       unchanged, so long and invalid UTF-8 names go out as a broken key sends them
//   fail_credential_enumeration(rp_id, status)     enumerateCredentialsBegin of that RP fails
//   answer_u2f(ins, sw, times)                     the next U2F requests of `ins` get `sw` alone
//   fail_next_uv(times)                            built-in UV attempts that do not match
//   script_finger_samples({FingerSample...})       what the next fingerprint captures find: a
//       good or rejected sample (its lastEnrollSampleStatus) after a delay, or no_touch() (the
//       capture times out); set_unscripted_finger_sample(s) for every capture after the script
//       (a good sample at once unless set; a rejected one makes a sensor that never completes)
//   add_fingerprint({id, name})                    an enrolled fingerprint, as if enrolled
//   delay_next_reply(...), inject(ReplyFault)      CTAPHID timing and transport faults (silence,
//       ERROR packets, other programs' packets and keep-alives, replies cut short, …)
//   power_cycle() (or SoftHidBackend::replug)      RAM state goes, stored state stays;
//       replug(path, new_path) brings the key back at another HID path, as another port does
// And to check afterwards:
//   ctap_log()     every CTAP2 request: command byte, parameter bytes as received, decoded()
//   messages()     every CTAPHID message (U2F APDUs are the payloads of kCmdMsg)
//   stored()       PIN (hash, length), retries, forcePINChange, minimum PIN length and its RP ids,
//                  alwaysUv, credentials, U2F counter, signature counter of credentials,
//                  enrolled fingerprints
//   attestation_root_certificate()   the root every key's attestation chains to
//   pin_auth_blocked()   three wrong PINs in a row since power-up
//
// What the key answers is described where each part lives: client_pin.hpp (PIN protocols 1 and
// 2, retries, tokens and permissions), make_credential.hpp and get_assertion.hpp (with the orders
// of checks of CTAP 2.0 and 2.1 keys), hmac_secret_extension.hpp, authenticator_config.hpp,
// credential_management.hpp, u2f_messages.hpp, bio_enrollment.hpp; authenticator.hpp splits stored
// state from RAM state.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "qvd/clock.hpp"
#include "softkey/authenticator.hpp"
#include "softkey/ctap_commands.hpp"
#include "softkey/ctaphid_wire.hpp"
#include "softkey/key_config.hpp"
#include "softkey/reply_fault.hpp"

namespace softkey {

// A complete CTAPHID message the key took in (after reassembly).
struct ReceivedMessage {
  std::uint32_t cid = 0;
  std::uint8_t command = 0;
  std::vector<std::uint8_t> payload;
};

inline constexpr std::chrono::milliseconds kKeepaliveInterval{100};

class SoftKey {
 public:
  using time_point = qvd::Clock::time_point;

  SoftKey(KeyConfig config, qvd::Clock& clock);
  SoftKey(const SoftKey&) = delete;
  SoftKey& operator=(const SoftKey&) = delete;

  const KeyConfig& config() const { return config_; }

  // One output report from the host (64 bytes, no report id).
  void receive(const Report& report);
  // Emits everything due by the clock's now: keep-alives, delayed replies, message timeouts.
  void run_due();
  // When the key next has something to emit, if anything is waiting.
  std::optional<time_point> next_due() const;
  // The input reports emitted so far, oldest first; they are handed over once.
  std::vector<Report> take_output();

  // Power loss and return: channels, half-received messages, waiting replies and unread output,
  // the key agreement key, the PIN/UV auth token, the count of wrong PINs in a row, enumerations
  // and assertions under way and touches not taken (everything a key keeps in RAM) are gone; what
  // it stores persistently (PIN, retry counters, settings, credentials, secrets and counters), its
  // logs and the faults a test ordered stay.
  void power_cycle();
  time_point powered_up_at() const { return ram_.powered_up_at; }
  // The key now sits at another HID path (plugged into another port).
  void move_to(std::string path) { config_.path = std::move(path); }

  // The next reply to a request of `on_command` (any command but INIT, which is answered at once)
  // comes `delay` later; a CTAPHID_CBOR request gets keep-alives with `keepalive` every 100 ms
  // meanwhile (None sends none). The key is busy for other channels until it has replied.
  void delay_next_reply(std::chrono::milliseconds delay, KeepaliveStatus keepalive = KeepaliveStatus::Processing,
                        std::uint8_t on_command = kCmdCbor);
  void inject(ReplyFault fault);

  // The CTAP2 command table, for handlers to be added; its log lists every CTAP2 request.
  CtapCommands& ctap() { return ctap_; }
  const std::vector<CtapRequest>& ctap_log() const { return ctap_.log(); }
  // Every complete CTAPHID message received, in order.
  const std::vector<ReceivedMessage>& messages() const { return messages_; }
  int winks() const { return winks_; }

  // User presence: a touch now, after `delay` on the key's clock, or at each of `times`.
  void touch();
  void touch_after(std::chrono::milliseconds delay);
  void touches_at(const std::vector<time_point>& times);
  // The user refuses the request waiting for a touch (or the next one), `delay` from now.
  void deny_after(std::chrono::milliseconds delay);

  // Stores a discoverable credential as if it had been made on the key (ES256, without
  // hmac-secret); returns it as stored. Given neither an id nor a public key it gets both, and
  // getAssertion can use it; with either given, the key lists it but cannot sign with it.
  ResidentCredential add_resident_credential(ResidentCredential credential);
  // A non-resident credential for `rp_id` as makeCredential makes it (credential_sealing.hpp);
  // returns its id. Nothing is stored: the id alone is the credential.
  std::vector<std::uint8_t> add_credential(const std::string& rp_id, std::int64_t algorithm = kCoseEs256,
                                           bool hmac_secret = false);
  // enumerateCredentialsBegin for the relying party `rp_id` answers `status` from now on.
  void fail_credential_enumeration(const std::string& rp_id, std::uint8_t status);
  // The next `times` U2F requests with instruction `ins` are answered with `status_word` alone.
  void answer_u2f(std::uint8_t ins, std::uint16_t status_word, int times = 1);
  // The next `times` built-in UV attempts do not match.
  void fail_next_uv(int times = 1);
  // What the fingerprint sensor's next captures find (fingerprint_sensor.hpp), after those
  // scripted before; and what every capture finds once the script is used up.
  void script_finger_samples(const std::vector<FingerSample>& samples);
  void set_unscripted_finger_sample(FingerSample sample);
  // Stores an enrolled fingerprint as if it had been enrolled on the key; returns it as stored
  // (a random two-byte template id when left empty).
  FingerprintTemplate add_fingerprint(FingerprintTemplate fingerprint);

  // What the key stores persistently now (PIN, retries, settings, credentials, U2F counter).
  const StoredState& stored() const { return authenticator_.stored; }
  // Whether the key wants a power cycle before taking a PIN again.
  bool pin_auth_blocked() const { return authenticator_.ram.consecutive_pin_failures >= kPinAttemptsPerPowerUp; }

 private:
  struct Reply {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> payload;
    std::optional<TouchWait> touch_wait;  // the payload comes with the user's touch instead
  };
  struct IncomingMessage {
    std::uint32_t cid = 0;
    std::uint8_t command = 0;
    std::size_t length = 0;
    std::vector<std::uint8_t> data;
    std::uint8_t next_sequence = 0;
    time_point last_packet;
  };
  struct WaitingReply {
    std::uint32_t cid = 0;
    std::uint8_t request_command = 0;
    Reply reply;
    time_point reply_at;
    KeepaliveStatus keepalive = KeepaliveStatus::None;
    time_point next_keepalive;
    std::optional<TouchWait> touch_wait;  // reply_at is then the key's touch time-out
  };
  struct Delay {
    std::chrono::milliseconds duration{0};
    KeepaliveStatus keepalive = KeepaliveStatus::None;
    std::uint8_t on_command = 0;
  };
  // What the key keeps in RAM and loses when power goes.
  struct RamState {
    std::set<std::uint32_t> channels;
    std::optional<IncomingMessage> incoming;
    std::optional<WaitingReply> waiting;
    std::deque<Report> output;
    std::optional<std::uint32_t> foreign_cid;
    time_point powered_up_at;
  };

  void receive_init_packet(std::uint32_t cid, const Report& report);
  void receive_continuation_packet(std::uint32_t cid, const Report& report);
  void handle_init(std::uint32_t cid, std::span<const std::uint8_t> nonce);
  void handle_cancel(std::uint32_t cid);
  void complete_message(IncomingMessage message);
  Reply answer(std::uint8_t command, std::span<const std::uint8_t> payload);
  void send_reply(std::uint32_t cid, std::uint8_t request_command, const Reply& reply);
  void send_error(std::uint32_t cid, std::uint8_t code);
  // Ends the touch wait under way when the user touched the key or refused by `at`.
  bool settle_touch_wait(time_point at);
  void emit(const Report& report) { ram_.output.push_back(report); }
  std::optional<ReplyFault> take_fault(std::uint8_t request_command);
  std::uint32_t allocate_channel();
  std::uint32_t foreign_channel();

  KeyConfig config_;
  qvd::Clock& clock_;
  RamState ram_;
  Authenticator authenticator_;
  CtapCommands ctap_;
  // Stands in for the random source a key draws channel ids from, so ids differ across power cycles.
  std::uint32_t next_cid_;
  std::mt19937 random_;
  std::optional<Delay> delay_;
  std::vector<ReplyFault> faults_;
  std::vector<ReceivedMessage> messages_;
  int winks_ = 0;
};

}  // namespace softkey
