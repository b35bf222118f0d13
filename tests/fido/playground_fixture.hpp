#pragma once
// A device service with one software key, and the playground's requests as the screen sends
// them: a registration and an authentication that knows the session's credentials.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "service_fixture.hpp"

namespace fido_test {

inline constexpr const char* kPlaygroundKeyPath = "/dev/hidraw5";

inline qvd::PlaygroundRegisterRequest registration(std::string user_name, std::vector<std::string> algorithms = {"es256"}) {
  return qvd::PlaygroundRegisterRequest{.user_name = std::move(user_name),
                                        .resident_key = "discouraged",
                                        .user_verification = "preferred",
                                        .attestation = "direct",
                                        .algorithms = std::move(algorithms)};
}

// A known credential as the front end keeps it, from a registration's answer.
inline qvd::PlaygroundKnownCredential known(const qvd::Json& registered) {
  return qvd::PlaygroundKnownCredential{.credential_id = registered["credentialId"],
                                        .public_key_alg = registered["publicKeyAlg"],
                                        .public_key = registered["publicKey"]};
}

inline qvd::PlaygroundAuthenticateRequest authentication(std::vector<std::string> allowed,
                                                         std::vector<qvd::PlaygroundKnownCredential> known_credentials) {
  qvd::PlaygroundAuthenticateRequest request{.user_verification = "preferred",
                                             .known_credentials = std::move(known_credentials)};
  for (std::string& id : allowed) request.allow_credentials.push_back({std::move(id)});
  return request;
}

struct PlaygroundKey {
  ServiceOverSoftKeys env;
  softkey::SoftKey& key;

  explicit PlaygroundKey(softkey::KeyConfig config = softkey::KeyConfig::ctap21())
      : key(env.plug(kPlaygroundKeyPath, std::move(config))) {
    EXPECT_TRUE(env.run(qvd::GetDeviceStatus{}).ok());
  }

  // Each request the user touches the key for.
  qvd::ServiceAnswer touched(qvd::ServiceRequest request) {
    key.touch();
    return env.run(std::move(request));
  }

  qvd::Json registered(qvd::PlaygroundRegisterRequest request) {
    auto answer = touched(qvd::PlaygroundRegister{.request = std::move(request)});
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() ? *answer : qvd::Json();
  }
};

}  // namespace fido_test
