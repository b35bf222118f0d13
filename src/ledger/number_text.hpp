#pragma once
// The two ways the ledger writes a floating-point number, both from the shortest digits that
// read back as the same double (the Ryū algorithm's output, which std::to_chars gives):
//   - in its JSON files (custom-field values, bounds, defaults) and the CSV export:
//     positional from 1e-5 up to but not including 1e16, where a whole value keeps ".0"
//     ("12.0", "0.00001", "1234.5"), and exponent notation elsewhere with a lower-case e and
//     no plus sign ("1e16", "2.5e-7", "-1.5e300");
//   - in messages that quote a field's bounds: always positional, a whole value without a
//     fraction ("5", "2.5", "0.001", "100000000000000000000").

#include <string>

namespace zo::ledger {

// Non-finite values have no JSON form: "null".
std::string json_float_text(double value);

// Non-finite values as people read them: "inf", "-inf", "NaN".
std::string plain_decimal_text(double value);

}  // namespace zo::ledger
