#pragma once
// A text that must not outlive its use: PINs and the like are wiped from memory when the
// holder goes away, whatever path the request took.

#include <string>
#include <string_view>

namespace qvd {

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string value) : value_(std::move(value)) {}
  // A copy of `text` made in place: no temporary string is left holding it.
  static SecretText copy_of(std::string_view text);
  SecretText(const SecretText& other) : value_(other.value_) {}
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  std::string_view view() const { return value_; }
  const std::string& str() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  void wipe();
  std::string value_;
};

}  // namespace qvd
