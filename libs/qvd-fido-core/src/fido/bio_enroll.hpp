#pragma once
// The enrolment of one finger (startBioEnroll): enrollBegin, then a capture per touch until the
// sensor needs no more samples, reporting every step as bio-enroll-progress through the
// request's event sink, and naming the new template at the end. It holds the key from start to
// end; cancelBioEnroll, on another thread, stops it at its next check (before each capture,
// after the pause that follows a good sample, after a failed capture), and the key is then told
// to drop the template.
//
// A capture the key answers with a status (a time-out, say) is reported and the enrolment goes
// on; one that fails without a status (the key unplugged, the transport broken) ends it at once.
// A cancel that came while the capture ran is the answer either way.

#include <optional>
#include <string>

#include "fido/request_context.hpp"
#include "qvd/fingerprints.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"

namespace qvd::fido {

// The new fingerprint with the name it was given: `friendly_name` trimmed, or "指紋" when that
// is missing or blank. A name the key does not take does not fail the enrolment.
Result<FingerprintEntryDto> start_bio_enroll(const RequestContext& context, const SecretText& pin,
                                             const std::optional<std::string>& friendly_name);

}  // namespace qvd::fido
