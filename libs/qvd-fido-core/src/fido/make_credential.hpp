#pragma once
// The core's own makeCredential on the selected key: it opens a raw connection (taking the
// device lock), sends the request of ctap2/make_credential.hpp and closes the connection before
// it returns, whatever happened. The request goes first as it is, exclude list whole; a key that
// refuses a list of two ids or more as too long is asked again in batches by the limits its
// getInfo reports (credential_batches.hpp), the caller's client data kept.

#include "ctap2/make_credential.hpp"
#include "fido/sessions.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// The decoded answer, or one of two failures: a KeyStatus failure carrying the status of
// makeCredential or of the PIN token exchanges before it, written "response_status err = 0x..";
// or a text (the opening's, the transport's, the touch time-out's or a decoding one). With an
// expected key, another selected key fails as sessions.hpp says.
Result<ctap2::MakeCredentialReply> make_credential(DeviceService& service, const ctap2::MakeCredentialParams& params,
                                                   const ExpectedKey& expected = std::nullopt);

}  // namespace qvd::fido
