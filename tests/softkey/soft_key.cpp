/*
 * Acts as a CTAPHID security key: reports go in, are joined into messages and answered, and the
 * answer is framed into reports that wait to be collected. receive() first catches up with work
 * already due, then takes the report as the start or the continuation of a message. A complete
 * message is answered at once or parked as a waiting reply until its time comes or the user acts.
 * The key has no thread or timer, so its owner must ask next_due() when to return and call
 * run_due() then. State in ram_ is lost in a power cycle, while stored credentials, logs and
 * ordered faults remain.
 */
#include "softkey/soft_key.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "softkey/authenticator_config.hpp"
#include "softkey/bio_enrollment.hpp"
#include "softkey/client_pin.hpp"
#include "softkey/credential_management.hpp"
#include "softkey/credential_sealing.hpp"
#include "softkey/factory_reset.hpp"
#include "softkey/get_assertion.hpp"
#include "softkey/info_encoding.hpp"
#include "softkey/key_packets.hpp"
#include "softkey/make_credential.hpp"
#include "softkey/u2f_messages.hpp"

namespace softkey {
namespace {

// Adds bits 8 to 23 of the serial's hash to a fixed base, so the first id lies between 0x10000001
// and 0x10FFFF01, clear of the broadcast id. Two keys start a multiple of 256 apart.
std::uint32_t first_channel_for(const std::string& serial) {
  // Different keys hand out different ids, so a host mixing up keys is caught.
  const auto spread = static_cast<std::uint32_t>(std::hash<std::string>{}(serial)) & 0x00FFFF00u;
  return 0x10000001u + spread;
}

// The length is sent high byte first: 0x01 and 0x2C give 300.
std::size_t read_length(const Report& report) { return (std::size_t{report[5]} << 8) | report[6]; }

}  // namespace

// Members depend on one another here: authenticator_ uses config_, next_cid_ takes the serial from
// it, and random_ is seeded from next_cid_. They are initialised in the order of their
// declaration, so that order must match. The handlers below capture `this`, so the key must not
// change its address.
SoftKey::SoftKey(KeyConfig config, qvd::Clock& clock)
    : config_(std::move(config)),
      clock_(clock),
      authenticator_(config_, clock_),
      next_cid_(first_channel_for(config_.serial)),
      random_(static_cast<std::mt19937::result_type>(next_cid_)) {
  ram_.powered_up_at = clock_.now();
  // Built afresh for each request, so it shows the authenticator's present state. The status byte
  // precedes the CBOR data.
  ctap_.set(kCtapGetInfo, [this](std::span<const std::uint8_t>) {
    std::vector<std::uint8_t> reply{kCtap2Ok};
    const auto info = current_info_cbor(config_, authenticator_);
    reply.insert(reply.end(), info.begin(), info.end());
    return reply;
  });
  ctap_.set(kCtapMakeCredential, [this](std::span<const std::uint8_t> parameters) {
    return make_credential(authenticator_, parameters);
  });
  ctap_.set(kCtapGetAssertion, [this](std::span<const std::uint8_t> parameters) {
    return get_assertion(authenticator_, parameters);
  });
  ctap_.set(kCtapGetNextAssertion, [this](std::span<const std::uint8_t>) { return get_next_assertion(authenticator_); });
  const Capabilities& capabilities = authenticator_.capabilities;
  // From here on, optional commands get a handler only if the capabilities include them. The
  // choice is made once, at construction.
  if (capabilities.client_pin) {
    ctap_.set(kCtapClientPin, [this](std::span<const std::uint8_t> parameters) {
      return client_pin(authenticator_, parameters);
    });
  }
  if (capabilities.authenticator_config) {
    ctap_.set(kCtapAuthenticatorConfig, [this](std::span<const std::uint8_t> parameters) {
      return authenticator_config(authenticator_, parameters);
    });
  }
  for (const std::uint8_t command : capabilities.credential_management_commands) {
    ctap_.set(command, [this](std::span<const std::uint8_t> parameters) {
      return credential_management(authenticator_, parameters);
    });
  }
  // The reset is told how long the key has been powered, measured when the request is answered; a
  // power cycle starts that time again.
  ctap_.set(kCtapReset, [this](std::span<const std::uint8_t>) {
    return factory_reset(authenticator_, clock_.now() - ram_.powered_up_at);
  });
  for (const std::uint8_t command : capabilities.bio_enrollment_commands) {
    // `command` is captured by value because the handler outlives the loop and has to pass on the
    // code it was registered for.
    ctap_.set(command, [this, command](std::span<const std::uint8_t> parameters) {
      return bio_enrollment(authenticator_, command, parameters);
    });
  }
}

void SoftKey::receive(const Report& report) {
  // Whatever fell due before this report happens first. Otherwise a message that has already timed
  // out could still be continued, or a finished wait could make the key look busy.
  run_due();
  const std::uint32_t cid = read_cid(report.data());
  // Bit 7 of the fifth byte marks the first packet of a message. Without it the byte is a sequence
  // number from 0 to 127.
  if ((report[4] & 0x80) != 0) {
    receive_init_packet(cid, report);
  } else {
    receive_continuation_packet(cid, report);
  }
}

void SoftKey::receive_init_packet(std::uint32_t cid, const Report& report) {
  const std::uint8_t command = report[4];
  const std::size_t length = read_length(report);
  const bool allocated = ram_.channels.contains(cid);

  // Handled ahead of the busy check, so a host can allocate or resynchronise a channel while
  // another request is under way.
  if (command == kCmdInit) {
    if (cid != kBroadcastCid && !allocated) return send_error(cid, kErrInvalidChannel);
    if (length != kInitNonceSize) return send_error(cid, kErrInvalidLen);
    return handle_init(cid, std::span<const std::uint8_t>(report).subspan(7, kInitNonceSize));
  }
  if (!allocated) return send_error(cid, kErrInvalidChannel);
  // Also ahead of the busy check, since the request to be cancelled is the very thing that keeps
  // the key busy.
  if (command == kCmdCancel) return handle_cancel(cid);
  // One transaction at a time: other channels wait, and so does this one until its reply is out.
  if (ram_.waiting || (ram_.incoming && ram_.incoming->cid != cid)) return send_error(cid, kErrChannelBusy);
  // Only the channel that owns the unfinished message gets this far. Both the old message and the
  // new packet are dropped, so the host must send its request again.
  if (ram_.incoming) {
    // A new request while the previous one still lacks packets: the host lost its place.
    ram_.incoming.reset();
    return send_error(cid, kErrInvalidSeq);
  }
  if (length > kMaxMessage) return send_error(cid, kErrInvalidLen);

  IncomingMessage message{cid, command, length, {}, 0, clock_.now()};
  // A length of 100 takes 57 bytes from this packet and leaves 43 for a continuation. A length of
  // 5 takes 5 and ignores the padding.
  const std::size_t first = std::min(length, kInitPayload);
  message.data.assign(report.begin() + 7, report.begin() + 7 + static_cast<std::ptrdiff_t>(first));
  // A message that fits one packet, an empty one included, is answered without ever being held in
  // ram_.incoming.
  if (message.data.size() == length) return complete_message(std::move(message));
  ram_.incoming = std::move(message);
}

void SoftKey::receive_continuation_packet(std::uint32_t cid, const Report& report) {
  // A continuation without a message under way is a stray packet; keys ignore those.
  if (!ram_.incoming || ram_.incoming->cid != cid) return;
  IncomingMessage& message = *ram_.incoming;
  // Sequence numbers start at 0 and must rise by one. A gap or a repeat discards the whole
  // message, because the missing bytes cannot be placed.
  if (report[4] != message.next_sequence) {
    ram_.incoming.reset();
    return send_error(cid, kErrInvalidSeq);
  }
  // The last packet gives only the bytes still missing, which keeps its padding out of the
  // message.
  const std::size_t size = std::min(message.length - message.data.size(), kContinuationPayload);
  message.data.insert(message.data.end(), report.begin() + 5, report.begin() + 5 + static_cast<std::ptrdiff_t>(size));
  ++message.next_sequence;
  // The time-out runs from the latest packet, not from the start of the message.
  message.last_packet = clock_.now();
  if (message.data.size() == message.length) {
    // `message` refers into ram_.incoming, so it is moved out before the reset. The slot must be
    // empty before the message is answered, since the answer may set ram_.waiting and the two may
    // not be held together.
    IncomingMessage complete = std::move(message);
    ram_.incoming.reset();
    complete_message(std::move(complete));
  }
}

void SoftKey::handle_init(std::uint32_t cid, std::span<const std::uint8_t> nonce) {
  std::uint32_t channel = cid;
  // A request on the broadcast channel gets a new channel and leaves running transactions alone;
  // one on an allocated channel keeps its id.
  if (cid == kBroadcastCid) {
    channel = allocate_channel();
  } else {
    // Resynchronisation: whatever the channel had under way is abandoned.
    if (ram_.incoming && ram_.incoming->cid == cid) ram_.incoming.reset();
    if (ram_.waiting && ram_.waiting->cid == cid) ram_.waiting.reset();
  }
  messages_.push_back({cid, kCmdInit, std::vector<std::uint8_t>(nonce.begin(), nonce.end())});

  Reply reply{kCmdInit, std::vector<std::uint8_t>(nonce.begin(), nonce.end())};
  // The 17 bytes are the nonce (8), the channel id (4), the protocol version, three device version
  // bytes and the capabilities.
  reply.payload.resize(17);
  write_cid(reply.payload.data() + 8, channel);
  reply.payload[12] = config_.protocol_version;
  reply.payload[13] = config_.device_version.major;
  reply.payload[14] = config_.device_version.minor;
  reply.payload[15] = config_.device_version.build;
  reply.payload[16] = config_.capabilities;
  // Sent on the channel the request came from. For a new allocation that is the broadcast channel,
  // and the host learns its id from the payload.
  send_reply(cid, kCmdInit, reply);
}

void SoftKey::handle_cancel(std::uint32_t cid) {
  messages_.push_back({cid, kCmdCancel, {}});
  // CANCEL itself is never answered; a waiting CTAP2 request on the channel ends at once.
  if (ram_.incoming && ram_.incoming->cid == cid) ram_.incoming.reset();
  // A delayed reply to another command, such as PING, is not cut short. Dropping the wait also
  // discards its touch callback, so the cancelled operation is not carried out.
  if (ram_.waiting && ram_.waiting->cid == cid && ram_.waiting->request_command == kCmdCbor) {
    ram_.waiting.reset();
    send_reply(cid, kCmdCbor, Reply{kCmdCbor, {kCtap2ErrKeepaliveCancel}});
  }
}

void SoftKey::complete_message(IncomingMessage message) {
  messages_.push_back({message.cid, message.command, message.data});
  Reply reply = answer(message.command, message.data);
  if (reply.touch_wait) {
    // Unless the user acts first, the key gives up when its touch time-out has passed.
    const time_point now = clock_.now();
    // The reply stored here is the one for a time-out; a touch or a denial replaces it. Braced
    // initialisers are evaluated left to right, so the status is read before the last element
    // moves the wait away.
    ram_.waiting = WaitingReply{message.cid,
                                message.command,
                                Reply{kCmdCbor, {reply.touch_wait->timeout_status}, std::nullopt},
                                now + config_.touch_timeout,
                                KeepaliveStatus::UpNeeded,
                                now + kKeepaliveInterval,
                                std::move(reply.touch_wait)};
    // A touch latched before the request serves it at once.
    settle_touch_wait(now);
    return;
  }
  // A request the sensor answers later (a capture waiting for a finger) delays its own reply.
  if (auto wait = std::exchange(authenticator_.ram.reply_delay, std::nullopt); wait && !delay_) {
    // A delay the test has ordered takes precedence. The sensor's delay is cleared in either case,
    // so it cannot hold up a later request.
    delay_ = Delay{wait->after, wait->keepalive, message.command};
  }
  // An ordered delay stays armed until a request with its command arrives, then serves that one
  // only.
  if (delay_ && delay_->on_command == message.command) {
    const time_point now = clock_.now();
    // Keep-alives accompany CBOR requests only; another command is simply answered late.
    const auto keepalive = message.command == kCmdCbor ? delay_->keepalive : KeepaliveStatus::None;
    ram_.waiting = WaitingReply{message.cid, message.command, std::move(reply), now + delay_->duration, keepalive,
                                now + kKeepaliveInterval};
    delay_.reset();
    return;
  }
  send_reply(message.cid, message.command, reply);
}

SoftKey::Reply SoftKey::answer(std::uint8_t command, std::span<const std::uint8_t> payload) {
  const Reply invalid_command{kCmdError, {kErrInvalidCmd}};
  switch (command) {
    case kCmdPing:
      return {kCmdPing, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    case kCmdMsg:
      // This capability bit is a negative one: when it is set, the key does not support MSG.
      if (config_.has_capability(kCapNmsg)) return invalid_command;
      return {kCmdMsg, answer_u2f_apdu(authenticator_, payload)};
    case kCmdCbor: {
      if (!config_.has_capability(kCapCbor)) return invalid_command;
      // Counted before the size check, so requests refused as too large are included.
      ++authenticator_.ram.ctap_requests;
      // Some keys report a maxMsgSize of 0, meaning no limit of their own.
      if (const auto largest = authenticator_.capabilities.max_message_size.value_or(0);
          largest > 0 && payload.size() > largest) {
        return {kCmdCbor, {kCtap2ErrRequestTooLarge}, std::nullopt};
      }
      // If the answer carries a wait, complete_message() works from the wait alone and does not
      // send the reply bytes.
      CtapAnswer answered = ctap_.respond(payload);
      return {kCmdCbor, std::move(answered.reply), std::move(answered.wait)};
    }
    case kCmdWink:
      if (!config_.has_capability(kCapWink)) return invalid_command;
      ++winks_;
      return {kCmdWink, {}};
    default:
      return invalid_command;
  }
}

void SoftKey::send_error(std::uint32_t cid, std::uint8_t code) { emit(error_packet(cid, code)); }

// Sends a finished reply after applying at most one ordered fault, chosen by the command of the
// request. Errors found while packets are received go through send_error() and use up no fault.
void SoftKey::send_reply(std::uint32_t cid, std::uint8_t request_command, const Reply& reply) {
  const auto fault = take_fault(request_command);
  std::uint8_t first_sequence = 0;
  std::uint8_t command = reply.command;
  if (fault) {
    // The cases that return replace the real reply. Those that break either send foreign packets
    // ahead of it or alter how it is framed below.
    switch (fault->kind) {
      case ReplyFault::Kind::Silence:
        return;
      case ReplyFault::Kind::ErrorPacket:
        return send_error(cid, fault->value);
      case ReplyFault::Kind::RandomPacket: {
        Report noise{};
        // The generator is seeded from the first channel id, so two keys with the same serial
        // produce the same noise within a run.
        std::generate(noise.begin(), noise.end(), [this] { return static_cast<std::uint8_t>(random_()); });
        return emit(noise);
      }
      case ReplyFault::Kind::ForeignInitPackets: {
        // Another program's reply of the same kind, so only the channel tells them apart.
        std::vector<std::uint8_t> other(reply.payload.size(), 0xA5);
        const auto packets = frame_message(foreign_channel(), reply.command, other);
        for (std::uint8_t i = 0; i < fault->value; ++i) emit(packets.front());
        break;
      }
      case ReplyFault::Kind::OtherNonceInitReplies: {
        // Another program allocating a channel at the same moment: the same broadcast channel,
        // its own nonce and the channel it is given.
        Reply other = reply;
        // Flipping all bits makes each nonce byte differ from the host's: 0x01 becomes 0xFE.
        for (std::size_t i = 0; i < kInitNonceSize && i < other.payload.size(); ++i) other.payload[i] ^= 0xFF;
        if (other.payload.size() >= kInitNonceSize + 4) write_cid(other.payload.data() + kInitNonceSize, foreign_channel());
        for (std::uint8_t i = 0; i < fault->value; ++i) {
          for (const auto& report : frame_message(cid, other.command, other.payload)) emit(report);
        }
        break;
      }
      case ReplyFault::Kind::ForeignContinuationPackets:
        for (std::uint8_t i = 0; i < fault->value; ++i) {
          Report continuation{};
          write_cid(continuation.data(), foreign_channel());
          // The mask keeps bit 7 clear, without which the packet would count as the start of a
          // message.
          continuation[4] = static_cast<std::uint8_t>(i & 0x7F);
          std::fill(continuation.begin() + 5, continuation.end(), std::uint8_t{0x5A});
          emit(continuation);
        }
        break;
      case ReplyFault::Kind::ForeignKeepalives:
        for (std::uint8_t i = 0; i < fault->value; ++i) emit(keepalive_packet(foreign_channel(), KeepaliveStatus::UpNeeded));
        break;
      case ReplyFault::Kind::Truncated: {
        const auto packets = frame_message(cid, command, reply.payload);
        // With a value of 1, a two-packet reply loses its second packet. A value at or above the
        // packet count sends the reply whole.
        for (std::size_t i = 0; i < packets.size() && i < fault->value; ++i) emit(packets[i]);
        return;
      }
      case ReplyFault::Kind::WrongCommand:
        command = fault->value;
        break;
      case ReplyFault::Kind::WrongSequence:
        // Continuations are then numbered from 1 and not 0. A reply that fits one packet has no
        // sequence number and goes out unchanged.
        first_sequence = 1;
        break;
    }
  }
  for (const auto& report : frame_message(cid, command, reply.payload, first_sequence)) emit(report);
}

std::optional<ReplyFault> SoftKey::take_fault(std::uint8_t request_command) {
  // The earliest injected fault that fits is used. A fault without a command fits any request, so
  // it can be taken ahead of a more specific one injected later.
  const auto match = std::find_if(faults_.begin(), faults_.end(), [request_command](const ReplyFault& fault) {
    return !fault.on_command || *fault.on_command == request_command;
  });
  if (match == faults_.end()) return std::nullopt;
  // Copied before the erase ends the original. A fault with `times` 3 serves three replies and is
  // then removed.
  ReplyFault fault = *match;
  if (--match->times <= 0) faults_.erase(match);
  return fault;
}

std::uint32_t SoftKey::allocate_channel() {
  while (next_cid_ == kReservedCid || next_cid_ == kBroadcastCid || ram_.channels.contains(next_cid_)) ++next_cid_;
  const std::uint32_t cid = next_cid_++;
  ram_.channels.insert(cid);
  return cid;
}

std::uint32_t SoftKey::foreign_channel() {
  // As if another program on the same machine had allocated a channel of its own.
  if (!ram_.foreign_cid) ram_.foreign_cid = allocate_channel();
  // The id is kept, so repeated foreign packets seem to come from one and the same program until a
  // power cycle.
  return *ram_.foreign_cid;
}

// Works through past events one by one in the order of their times, asking next_due() again after
// each because an event changes what is pending. If the clock jumps 250 ms over a reply due at 150
// with a keep-alive at 100, the keep-alive still goes out first.
void SoftKey::run_due() {
  const time_point now = clock_.now();
  while (true) {
    const auto due = next_due();
    if (!due || *due > now) return;
    // Comparing with the due time tells which of the possible events next_due() has chosen.
    if (ram_.incoming && ram_.incoming->last_packet + config_.message_timeout == *due) {
      const std::uint32_t cid = ram_.incoming->cid;
      ram_.incoming.reset();
      send_error(cid, kErrMsgTimeout);
      continue;
    }
    // A message under way and a waiting reply never overlap: the key is busy with one of them.
    WaitingReply& waiting = *ram_.waiting;
    // Tried before the time-out, so an answer at that exact moment still counts. The event's own
    // time is passed and not the present one, so that an answer later than the time-out is not
    // taken when the clock has jumped past both.
    if (waiting.touch_wait && settle_touch_wait(*due)) continue;
    if (waiting.keepalive != KeepaliveStatus::None && waiting.next_keepalive == *due &&
        waiting.next_keepalive < waiting.reply_at) {
      emit(keepalive_packet(waiting.cid, waiting.keepalive));
      waiting.next_keepalive += kKeepaliveInterval;
      continue;
    }
    // `waiting` refers into ram_.waiting, so the reply is moved out before the reset destroys it.
    WaitingReply done = std::move(waiting);
    ram_.waiting.reset();
    send_reply(done.cid, done.request_command, done.reply);
  }
}

// Gives the earliest pending event, or nothing when the key is idle and will emit no more on its
// own.
std::optional<SoftKey::time_point> SoftKey::next_due() const {
  std::optional<time_point> due;
  auto consider = [&due](time_point at) {
    if (!due || at < *due) due = at;
  };
  if (ram_.incoming) consider(ram_.incoming->last_packet + config_.message_timeout);
  if (ram_.waiting) {
    consider(ram_.waiting->reply_at);
    // A keep-alive at or after the reply is left out. run_due() makes the same test, and the two
    // must agree or it would take a keep-alive's time for the reply's.
    if (ram_.waiting->keepalive != KeepaliveStatus::None && ram_.waiting->next_keepalive < ram_.waiting->reply_at) {
      consider(ram_.waiting->next_keepalive);
    }
    if (ram_.waiting->touch_wait) {
      if (const auto answer = authenticator_.presence.next_answer()) consider(*answer);
    }
  }
  return due;
}

// Returns false and changes nothing if the user has not answered by `at`. Otherwise the wait ends,
// with the denial status unless the answer is a touch; only a touch runs the postponed operation.
bool SoftKey::settle_touch_wait(time_point at) {
  const auto answer = authenticator_.presence.take_answer(at);
  if (!answer) return false;
  WaitingReply done = std::move(*ram_.waiting);
  ram_.waiting.reset();
  std::vector<std::uint8_t> payload{kCtap2ErrOperationDenied};
  if (*answer == UserPresence::Answer::Touch) payload = done.touch_wait->on_touch();
  send_reply(done.cid, done.request_command, Reply{kCmdCbor, std::move(payload), std::nullopt});
  return true;
}

std::vector<Report> SoftKey::take_output() {
  std::vector<Report> reports(ram_.output.begin(), ram_.output.end());
  ram_.output.clear();
  return reports;
}

void SoftKey::power_cycle() {
  // Channels, unfinished messages, waiting replies and uncollected output all go. next_cid_ is not
  // part of this state, so ids from before are not soon handed out again and a host using a stale
  // one gets an error.
  ram_ = RamState{};
  ram_.powered_up_at = clock_.now();
  authenticator_.power_up();
}

void SoftKey::touch() { authenticator_.presence.touch_at(clock_.now()); }

void SoftKey::touch_after(std::chrono::milliseconds delay) { authenticator_.presence.touch_at(clock_.now() + delay); }

void SoftKey::deny_after(std::chrono::milliseconds delay) { authenticator_.presence.deny_at(clock_.now() + delay); }

void SoftKey::touches_at(const std::vector<time_point>& times) {
  for (const time_point at : times) authenticator_.presence.touch_at(at);
}

std::vector<std::uint8_t> SoftKey::add_credential(const std::string& rp_id, std::int64_t algorithm, bool hmac_secret) {
  // Only the id is returned and the list of stored credentials stays as it is, so the caller must
  // keep the id to use the credential.
  return seal_credential(authenticator_.stored.key_wrapping_secret, sha256(bytes_of(rp_id)), algorithm, hmac_secret).id;
}

ResidentCredential SoftKey::add_resident_credential(ResidentCredential credential) {
  // With neither id nor public key given, both come from one sealed credential and belong
  // together. If only one is given, the other is filled in below with an unrelated value.
  if (credential.credential_id.empty() && !credential.public_key) {
    const SealedCredential sealed =
        seal_credential(authenticator_.stored.key_wrapping_secret, sha256(bytes_of(credential.rp_id)), kCoseEs256, false);
    credential.credential_id = sealed.id;
    credential.public_key = sealed.key.cose_key();
  }
  // A test's own id or public key makes a credential the key lists but cannot sign with.
  if (credential.credential_id.empty()) credential.credential_id = random_bytes(16);
  if (!credential.public_key) credential.public_key = EcKey::generate().cose_key(kCoseEs256);
  // Stored after the gaps are filled, so the returned copy has the same id and public key as the
  // stored one.
  authenticator_.stored.credentials.push_back(credential);
  return credential;
}

void SoftKey::fail_credential_enumeration(const std::string& rp_id, std::uint8_t status) {
  // One status is held for each relying party id; a second call for the same id replaces the
  // first.
  authenticator_.faults.failing_rp_enumerations[rp_id] = status;
}

void SoftKey::answer_u2f(std::uint8_t ins, std::uint16_t status_word, int times) {
  authenticator_.faults.u2f_answers.push_back({ins, status_word, times});
}

// Calls add up: 2 and then 1 give three mismatches.
void SoftKey::fail_next_uv(int times) { authenticator_.faults.uv_mismatches += times; }

void SoftKey::script_finger_samples(const std::vector<FingerSample>& samples) { authenticator_.sensor.script(samples); }

void SoftKey::set_unscripted_finger_sample(FingerSample sample) { authenticator_.sensor.set_unscripted(sample); }

FingerprintTemplate SoftKey::add_fingerprint(FingerprintTemplate fingerprint) {
  // A fingerprint without an id gets two random bytes; an id set by the test is kept.
  if (fingerprint.id.empty()) fingerprint.id = random_bytes(2);
  authenticator_.stored.fingerprints.push_back(fingerprint);
  return fingerprint;
}

void SoftKey::delay_next_reply(std::chrono::milliseconds delay, KeepaliveStatus keepalive, std::uint8_t on_command) {
  // Only one delay can be pending, so a second call before the first is used replaces it.
  delay_ = Delay{delay, keepalive, on_command};
}

// Faults queue up, and take_fault() searches them in the order they were injected.
void SoftKey::inject(ReplyFault fault) { faults_.push_back(fault); }

}  // namespace softkey
