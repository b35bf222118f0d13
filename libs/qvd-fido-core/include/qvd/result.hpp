#pragma once
// A value or a failure. The device core never throws across its interface: every failure is a
// text for people plus what it means for code, its kind and, when the key refused, the CTAP
// status. Code decides on the kind and status; the text is only ever shown or logged (or, where
// the product states a rule over the text form, matched by that rule).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace qvd {

// Only the meanings some decision acts on have a kind of their own.
enum class FailureKind : std::uint8_t {
  Other,      // nothing acts on it beyond passing it on
  Timeout,    // the key did not answer, or was not touched, within the time allowed
  KeyStatus,  // the key answered a non-zero CTAP status, which Failure::status holds
};

struct Failure {
  std::string text;
  FailureKind kind = FailureKind::Other;
  std::optional<std::uint8_t> status;  // set exactly when kind is KeyStatus
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }
inline Failure fail(FailureKind kind, std::string text) { return Failure{std::move(text), kind}; }
inline Failure key_status_failure(std::uint8_t status, std::string text) {
  return Failure{std::move(text), FailureKind::KeyStatus, status};
}

// The same failure told in other words (a lead-in, a coded text): what it means stays.
inline Failure reworded(Failure failure, std::string text) {
  failure.text = std::move(text);
  return failure;
}
inline Failure with_prefix(std::string_view prefix, Failure failure) {
  std::string text = std::string(prefix) + failure.text;
  return reworded(std::move(failure), std::move(text));
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : storage_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return storage_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(storage_); }
  const T& value() const& { return std::get<0>(storage_); }
  T&& value() && { return std::get<0>(std::move(storage_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(storage_).text; }
  Failure failure() const { return std::get<1>(storage_); }

 private:
  std::variant<T, Failure> storage_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return failure_.text; }
  Failure failure() const { return failure_; }

 private:
  Failure failure_;
  bool ok_ = true;
};

}  // namespace qvd
