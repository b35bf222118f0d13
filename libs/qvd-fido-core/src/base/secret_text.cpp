#include <openssl/crypto.h>

#include "qvd/secret.hpp"

namespace qvd {

SecretText::SecretText(SecretText&& other) noexcept : value_(std::move(other.value_)) { other.wipe(); }

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    wipe();
    value_ = other.value_;
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    value_ = std::move(other.value_);
    other.wipe();
  }
  return *this;
}

SecretText SecretText::copy_of(std::string_view text) {
  SecretText secret;
  secret.value_.assign(text);
  return secret;
}

SecretText::~SecretText() { wipe(); }

// Wipes the whole buffer, not only the used part: a short string lives inside the object
// and a moved-from one may still hold its bytes.
void SecretText::wipe() {
  OPENSSL_cleanse(value_.data(), value_.capacity());
  value_.clear();
}

}  // namespace qvd
