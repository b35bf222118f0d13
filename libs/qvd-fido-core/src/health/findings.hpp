#pragma once
// From what a health check learned about a key to its nine graded findings. Pure: every fact is
// gathered before, so the grading is tested as a table.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "health/pin_strength.hpp"
#include "qvd/health_check.hpp"

namespace qvd::health {

// A read that needs the PIN: not attempted, failed (its failure text), or its count.
struct NotRead {};
struct ReadFailed {
  std::string text;
};
template <class Count>
using PinRead = std::variant<NotRead, ReadFailed, Count>;

struct PasskeyCounts {
  std::uint64_t existing = 0;
  std::uint64_t remaining = 0;
};
struct EnrolledFingerprints {
  std::uint64_t count = 0;
};

// The live test's outcome: its code, and the failure text of the two failure codes.
struct LiveOutcome {
  std::string code;
  std::optional<std::string> detail;
  bool operator==(const LiveOutcome&) const = default;
};

// What the ledger says of the key.
struct LedgerEmpty {};
struct LedgerNotRegistered {};
struct LedgerSameModel {
  std::uint32_t count = 0;
};
struct LedgerRegistered {
  std::string record_id;
  std::string nickname;
};
using LedgerMatch = std::variant<LedgerEmpty, LedgerNotRegistered, LedgerSameModel, LedgerRegistered>;

// The PIN as used: its length in characters and how guessable it is.
struct UsedPin {
  std::uint64_t length = 0;
  PinWeakness weakness = PinWeakness::none;
};

struct HealthFacts {
  bool has_pin = false;
  bool force_pin_change = false;
  std::optional<std::uint64_t> pin_retries;  // the count read last, none when unknown
  std::optional<std::uint64_t> uv_retries;
  std::optional<std::uint64_t> min_pin_length;
  bool supports_set_min_pin_length = false;
  bool supports_bio = false;
  bool supports_cred_mgmt = false;
  std::optional<UsedPin> pin;  // none when the PIN was not used
  PinRead<PasskeyCounts> passkeys;
  PinRead<EnrolledFingerprints> fingerprints;
  LiveOutcome live;
  LedgerMatch ledger;
};

// The items in their fixed order, each present only where it applies; "mdsStatus" is left at
// its placeholder, which the application replaces.
std::vector<HealthCheckItemDto> health_findings(const HealthFacts& facts);

}  // namespace qvd::health
