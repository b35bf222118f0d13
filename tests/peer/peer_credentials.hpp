#pragma once
// libfido2's credentials and assertions on a software key, made and freed in one place.

#include <fido.h>
#include <fido/eddsa.h>
#include <fido/es256.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peer {

struct CredentialFree {
  void operator()(fido_cred_t* credential) const { fido_cred_free(&credential); }
};
struct AssertionFree {
  void operator()(fido_assert_t* assertion) const { fido_assert_free(&assertion); }
};
using Credential = std::unique_ptr<fido_cred_t, CredentialFree>;
using Assertion = std::unique_ptr<fido_assert_t, AssertionFree>;

inline const std::array<unsigned char, 32> kClientDataHash = {
    0x68, 0x71, 0x34, 0x96, 0x82, 0x22, 0xec, 0x17, 0x20, 0x2e, 0x42, 0x50, 0x5f, 0x8e, 0xd2, 0xb1,
    0x6a, 0xe2, 0x2f, 0x16, 0xbb, 0x05, 0xb8, 0x8c, 0x25, 0xdb, 0x9e, 0x60, 0x26, 0x45, 0xf1, 0x41};

struct CredentialRequest {
  int algorithm = COSE_ES256;
  bool resident = false;
  bool hmac_secret = true;
  std::string user = "alice";
};

// A credential request for `rp_id` as libfido2 builds it; the caller sends it.
inline Credential credential_request(const char* rp_id, const CredentialRequest& request) {
  Credential credential(fido_cred_new());
  const std::vector<unsigned char> user_id(request.user.begin(), request.user.end());
  fido_cred_set_type(credential.get(), request.algorithm);
  fido_cred_set_clientdata_hash(credential.get(), kClientDataHash.data(), kClientDataHash.size());
  fido_cred_set_rp(credential.get(), rp_id, "Example");
  fido_cred_set_user(credential.get(), user_id.data(), user_id.size(), request.user.c_str(), request.user.c_str(),
                     nullptr);
  fido_cred_set_rk(credential.get(), request.resident ? FIDO_OPT_TRUE : FIDO_OPT_OMIT);
  if (request.hmac_secret) fido_cred_set_extensions(credential.get(), FIDO_EXT_HMAC_SECRET);
  return credential;
}

struct AssertionRequest {
  std::vector<std::vector<unsigned char>> allowed;
  std::vector<unsigned char> salts;  // none, 32 or 64 bytes
  fido_opt_t up = FIDO_OPT_OMIT;
};

inline Assertion assertion_request(const char* rp_id, const AssertionRequest& request) {
  Assertion assertion(fido_assert_new());
  fido_assert_set_clientdata_hash(assertion.get(), kClientDataHash.data(), kClientDataHash.size());
  fido_assert_set_rp(assertion.get(), rp_id);
  for (const auto& id : request.allowed) fido_assert_allow_cred(assertion.get(), id.data(), id.size());
  if (!request.salts.empty()) {
    fido_assert_set_extensions(assertion.get(), FIDO_EXT_HMAC_SECRET);
    fido_assert_set_hmac_salt(assertion.get(), request.salts.data(), request.salts.size());
  }
  fido_assert_set_up(assertion.get(), request.up);
  return assertion;
}

inline std::vector<unsigned char> credential_id(const fido_cred_t* credential) {
  return {fido_cred_id_ptr(credential), fido_cred_id_ptr(credential) + fido_cred_id_len(credential)};
}

inline std::vector<unsigned char> hmac_secret_of(const fido_assert_t* assertion, size_t index = 0) {
  const unsigned char* output = fido_assert_hmac_secret_ptr(assertion, index);
  return {output, output + fido_assert_hmac_secret_len(assertion, index)};
}

// fido_assert_verify with the public key of `credential`.
inline int verify_assertion(const fido_assert_t* assertion, size_t index, const fido_cred_t* credential) {
  const int algorithm = fido_cred_type(credential);
  const unsigned char* key = fido_cred_pubkey_ptr(credential);
  const size_t size = fido_cred_pubkey_len(credential);
  if (algorithm == COSE_EDDSA) {
    eddsa_pk_t* public_key = eddsa_pk_new();
    eddsa_pk_from_ptr(public_key, key, size);
    const int status = fido_assert_verify(assertion, index, algorithm, public_key);
    eddsa_pk_free(&public_key);
    return status;
  }
  es256_pk_t* public_key = es256_pk_new();
  es256_pk_from_ptr(public_key, key, size);
  const int status = fido_assert_verify(assertion, index, algorithm, public_key);
  es256_pk_free(&public_key);
  return status;
}

}  // namespace peer
