// The whole BLOB check against the in-process test authority: which BLOBs pass and hand back
// their payload, and which fail with which detail, in the order the checks run.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "mds/verify.hpp"
#include "verify_test_pki.hpp"

namespace zo::mds::testing {
namespace {

// The tests compare this byte for byte with what the check returns, so the multi-byte characters
// also show that the payload is handed back undisturbed. In UTF-8 it is 74 bytes, which is 99
// base64url characters without padding.
constexpr std::string_view kPayload = R"({"legalHeader":"テスト","no":42,"nextUpdate":"2025-07-01","entries":[]})";

// The wrapper text is spelled out here and not taken from mds_invalid_error, so a change to the
// production wording makes the rejection tests fail.
std::string expected_failure(std::string_view detail) {
  return "MDS_INVALID: メタデータの検証に失敗しました (" + std::string(detail) + ")";
}

// Returns the payload part without padding. Cases that hand-build a compact BLOB append to this
// text, which lets them add "=" before or after signing.
std::string encoded_payload() { return base64url(kPayload); }

// The ES256 header of the test chain with `x5c` replaced.
std::string es256_header(const std::vector<std::string>& x5c) { return header_json("ES256", x5c); }

// The first entry of `x5c` is the signing certificate, so `leaf_key` has to be its key for the
// signature to verify. Rejection cases pass a fitting key where they can, so that the chain is
// what fails.
std::string es256_blob_with_chain(const std::vector<std::string>& x5c, EVP_PKEY* leaf_key) {
  return signed_blob(es256_header(x5c), kPayload, es256_signer(leaf_key));
}

// Takes the header as raw text, so a case can send malformed JSON. The signature is still made
// over that exact text with the test leaf's key.
std::string es256_blob_with_header(std::string_view header) {
  return signed_blob(header, kPayload, es256_signer(test_pki().es256_leaf.key.get()));
}

// A leaf for the signer issued by the test intermediate, changed by `change`.
Issued leaf_from_intermediate(const std::function<void(CertificateSpec&)>& change) {
  // Starts from a spec that passes the check, so whatever `change` alters is the one difference. A
  // new key is made on each call, so callers must sign with the returned leaf's own key.
  CertificateSpec spec = signer_spec();
  change(spec);
  return issue(spec, make_p256_key(), &test_pki().intermediate);
}

// An intermediate of the test root, changed by `change`, with a signing leaf under it.
struct OtherChain {
  // Issued by the test root, which blob() leaves out of the chain, so the check has to link this
  // certificate to the anchor itself.
  Issued intermediate;
  Issued leaf;
  // Reads `leaf` when called, so a case may replace the leaf after the chain was built and still
  // get a BLOB signed with the new leaf's key. The leaf comes first, then its issuer.
  std::string blob() const {
    return es256_blob_with_chain({leaf.x5c_entry(), intermediate.x5c_entry()}, leaf.key.get());
  }
};

OtherChain chain_with_intermediate(const std::function<void(CertificateSpec&)>& change) {
  // The root spec serves as the base because an intermediate has to be a CA too; `change` can then
  // take that away or move the dates.
  CertificateSpec spec = root_spec("Other Intermediate");
  change(spec);
  // The leaf stays empty at first because issuing it needs the finished intermediate, which by
  // then lives inside `chain`.
  OtherChain chain{issue(spec, make_p256_key(), &test_pki().root), {}};
  chain.leaf = issue(signer_spec(), make_p256_key(), &chain.intermediate);
  return chain;
}

// DER bytes with one or two bytes after the certificate, so that their Base64 ends in "=".
std::string with_trailing_bytes(std::string der) {
  // Base64 needs padding whenever the length is not a multiple of 3. A certificate of 500 bytes
  // grows to 501, which would need none, so a second byte makes it 502 and the text ends in "==".
  // One of 502 bytes grows to 503 and ends in "=".
  der += '\0';
  if (der.size() % 3 == 0) der += '\0';
  return der;
}

// A trusted root that does not verify under its own key (another key signed it), so a chain
// ending in it is trusted only by being byte for byte the trusted root.
struct CrossSignedRoot {
  Issued root;
  Issued leaf;
};

// Built once on first use. The case tables copy root.der as the anchor while their lambdas later
// send the same root in the chain, and a root made anew on each call would have another key and
// never match byte for byte.
const CrossSignedRoot& cross_signed_root() {
  static const CrossSignedRoot pki = [] {
    // This signer appears neither in a chain nor as an anchor; it serves to put a foreign
    // signature on the root.
    const Issued other_signer = issue(root_spec("Other Signer"), make_p256_key(), nullptr);
    CrossSignedRoot made;
    made.root = issue(root_spec("Cross-Signed Root"), make_p256_key(), &other_signer);
    made.leaf = issue(signer_spec(), make_p256_key(), &made.root);
    return made;
  }();
  return pki;
}

// ---- BLOBs that verify ----

struct Accepted {
  // Becomes part of the gtest test name, so it must be unique within its table and hold just ASCII
  // letters, digits and underscores.
  std::string name;
  // A function and not a finished string, so that keys and signatures are made when the case runs,
  // not when the table is built.
  std::function<std::string()> blob;
  // Replaces the test root as the trusted anchor.
  std::optional<std::string> anchor;
  // gtest finds this by argument-dependent lookup and prints the case name; otherwise a failure
  // would show the object's raw bytes.
  friend void PrintTo(const Accepted& c, std::ostream* out) { *out << c.name; }
};

// An absent anchor keeps the test root, while a present but empty string replaces it with zero
// bytes; the "anchor_empty" case relies on that difference.
MdsTrust trust_with_anchor(const std::optional<std::string>& anchor) {
  MdsTrust trust = test_pki().trust();
  // The span points into the caller's string without owning it, so the string must outlive the
  // returned trust. The tests pass the anchor held in the gtest parameter, which does.
  if (anchor) trust.anchor_der = std::span(reinterpret_cast<const std::uint8_t*>(anchor->data()), anchor->size());
  return trust;
}

// A root whose validity ended a second before the reference time.
const Issued& expired_root() {
  // Kept static for the same reason as the cross-signed root: the anchor in the table and the
  // issuer of the leaf made later must be the same certificate and key.
  static const Issued root = [] {
    CertificateSpec spec = root_spec("Expired Root");
    spec.not_after = kNow - 1s;
    return issue(spec, make_p256_key(), nullptr);
  }();
  return root;
}

// Runs while gtest registers the tests. The lambdas are merely stored then, but the anchor fields
// are evaluated at once, so the cross-signed and expired roots are built even if their cases are
// filtered out. They use P-256 keys, which are quick to make.
std::vector<Accepted> accepted_blobs() {
  // The test PKI's RSA keys take a while to make: only the cases that run make it.
  return {
      {"es256_through_intermediate", [] { return test_pki().es256_blob(kPayload); }},
      {"rs256_through_intermediate", [] { return test_pki().rs256_blob(kPayload); }},
      {"trailing_line_break", [] { return test_pki().es256_blob(kPayload) + "\r\n"; }},
      {"leading_blanks_and_tab", [] { return "  \t" + test_pki().es256_blob(kPayload); }},
      {"ideographic_and_no_break_spaces_around", [] { return "\u3000" + test_pki().es256_blob(kPayload) + "\u00A0\u2029"; }},
      {"parts_ending_in_padding",
       [] {
         // The padding is added before signing, so the signature covers it. The header gets "=="
         // whatever its length, whereas the payload's 99 characters plus one "=" make a proper
         // 100.
         const std::string header = base64url(es256_header(test_pki().chain_of(test_pki().es256_leaf))) + "==";
         // The signature part is not covered by itself, so its "===" can be appended afterwards.
         return signed_compact(header, encoded_payload() + "=", es256_signer(test_pki().es256_leaf.key.get())) + "===";
       }},
      {"header_members_of_other_names_and_white_space",
       [] {
         // Written by hand because the header needs odd members and spacing around the same
         // two-certificate chain.
         const std::string x5c = "[\"" + test_pki().es256_leaf.x5c_entry() + "\",\"" + test_pki().intermediate.x5c_entry() + "\"]";
         // The `alg` inside `kid` must count neither as a duplicate nor as the header's own `alg`,
         // since just the top-level member is meant. White space on both sides of the object is
         // accepted, unlike the other trailing text in the rejection table.
         return es256_blob_with_header(" {\"kid\":{\"alg\":null},\"x5c\":" + x5c +
                                       ",\"typ\":null,\"crit\":[1,{}],\"alg\":\"ES256\"}\r\n\t ");
       }},
      {"chain_ending_in_the_root_itself",
       [] {
         // The last entry here is the anchor itself, so no further issuer has to be found for it.
         return es256_blob_with_chain(
             {test_pki().es256_leaf.x5c_entry(), test_pki().intermediate.x5c_entry(), test_pki().root.x5c_entry()}, test_pki().es256_leaf.key.get());
       }},
      {"chain_ending_in_a_root_only_equal_to_the_trusted_one",
       [] {
         // The root cannot pass by its signature, because the anchor's key did not make it.
         // Acceptance therefore proves that equality of bytes is enough.
         const CrossSignedRoot& cross = cross_signed_root();
         return es256_blob_with_chain({cross.leaf.x5c_entry(), cross.root.x5c_entry()}, cross.leaf.key.get());
       },
       cross_signed_root().root.der},
      {"leaf_signed_by_the_root_directly",
       [] {
         // With one entry there is no issuing certificate in the chain, so the leaf is verified
         // directly against the anchor's key.
         const Issued leaf = issue(signer_spec(), make_p256_key(), &test_pki().root);
         return es256_blob_with_chain({leaf.x5c_entry()}, leaf.key.get());
       }},
      {"root_outside_its_validity_when_not_in_the_chain",
       // The trusted root's own dates are looked at only when it is sent in the chain.
       [] {
         // The leaf itself is within its dates; its issuer expired a second before kNow but is
         // known just as the anchor.
         const Issued leaf = issue(signer_spec(), make_p256_key(), &expired_root());
         return es256_blob_with_chain({leaf.x5c_entry()}, leaf.key.get());
       },
       expired_root().der},
      {"not_after_equal_to_now",
       [] {
         // The end of validity is inclusive: notAfter equal to kNow passes, and kNow - 1s fails in
         // "leaf_expired_a_second_ago".
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) { spec.not_after = kNow; });
         return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       }},
      {"not_before_equal_to_now",
       [] {
         // The start is inclusive as well: notBefore equal to kNow passes, and kNow + 1s fails in
         // "leaf_valid_from_the_next_second".
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) { spec.not_before = kNow; });
         return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       }},
      {"bytes_after_a_certificate_in_its_entry",
       [] {
         // Extra bytes behind the DER structure are tolerated when an entry is parsed. This also
         // covers an entry with "=" padding, whatever the length of the test leaf.
         return es256_blob_with_chain({base64(with_trailing_bytes(test_pki().es256_leaf.der)), test_pki().intermediate.x5c_entry()},
                                      test_pki().es256_leaf.key.get());
       }},
      {"signer_name_in_capitals",
       [] {
         // DNS names are compared without regard to case, so this must equal the signer name in
         // the trust.
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) { spec.dns_names = {"MDS.FidoAlliance.ORG"}; });
         return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       }},
      {"signer_among_other_names",
       [] {
         // One matching DNS name among several is enough, and the differing common name does no
         // harm when DNS names are present.
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) {
           spec.common_name = "someone.example";
           spec.dns_names = {"other.example", std::string(kSignerName)};
         });
         return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       }},
      {"signer_named_only_in_the_common_name",
       [] {
         // With no DNS names left, the check falls back to the common name, which the signer spec
         // already sets to the expected name.
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) { spec.dns_names.clear(); });
         return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       }},
      {"rsa_3072_signing_key",
       [] {
         // The key is made inside the lambda because a 3072-bit RSA key is slow to generate. The
         // counterpart with 1024 bits is in the rejection table.
         const Issued leaf = issue(signer_spec(), make_rsa_key(3072), &test_pki().intermediate);
         return signed_blob(header_json("RS256", {leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}), kPayload,
                            rs256_signer(leaf.key.get()));
       }},
  };
}

class VerifyAcceptsTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(VerifyAcceptsTest, AnswersThePayloadBytes) {
  // The BLOB is built here, in the test body. The anchor comes from the parameter, so the span in
  // the trust stays valid throughout the call.
  const qvd::Result<std::string> payload = verify_mds_blob(GetParam().blob(), kNow, trust_with_anchor(GetParam().anchor));
  // An ASSERT, because the next line dereferences the result and there is no payload to read after
  // a failure.
  ASSERT_TRUE(payload.ok()) << payload.error();
  EXPECT_EQ(*payload, kPayload);
}

INSTANTIATE_TEST_SUITE_P(Blobs, VerifyAcceptsTest, ::testing::ValuesIn(accepted_blobs()),
                         [](const auto& info) { return info.param.name; });

// ---- BLOBs that fail ----

EVP_PKEY* es256_key() { return test_pki().es256_leaf.key.get(); }
// Leaf and intermediate in sending order, the same chain that the unmodified valid BLOB carries.
std::vector<std::string> chain() { return test_pki().chain_of(test_pki().es256_leaf); }
std::string valid_blob() { return test_pki().es256_blob(kPayload); }

// The valid BLOB with one part replaced (0 header, 1 payload, 2 signature).
std::string replace_part(int index, const std::string& replacement) {
  // The other two parts stay as signed, so replacing the header or payload also breaks the
  // signature. A case that expects an earlier detail thereby shows that its check runs before the
  // signature check.
  const std::string blob = valid_blob();
  // For "h.p.s" the dots are at 1 and 3. Index 0 gives the replacement plus ".p.s", index 1 gives
  // "h." plus the replacement plus ".s", and index 2 gives "h.p." plus the replacement.
  const std::size_t first = blob.find('.');
  const std::size_t second = blob.find('.', first + 1);
  if (index == 0) return replacement + blob.substr(first);
  if (index == 1) return blob.substr(0, first + 1) + replacement + blob.substr(second);
  return blob.substr(0, second + 1) + replacement;
}

// Sends the altered leaf with the ordinary intermediate and signs with that leaf's key, so the
// change in the certificate is the sole reason to fail.
std::string with_leaf(const std::function<void(CertificateSpec&)>& change) {
  const Issued leaf = leaf_from_intermediate(change);
  return es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
}

struct Rejected {
  std::string name;
  std::function<std::string()> blob;
  // The bare detail without the wrapper; the test adds that through expected_failure before
  // comparing.
  std::string detail;
  // The cases use positional initialisation, so one that sets an anchor has to spell out kNow
  // first. Reordering these fields would break the table.
  std::chrono::sys_seconds now = kNow;
  // Replaces the test root as the trusted anchor.
  std::optional<std::string> anchor;
  friend void PrintTo(const Rejected& c, std::ostream* out) { *out << c.name; }
};

// Sections follow the order in which the checks run. A new case should pass the checks before its
// own, or carry a second, later fault on purpose to pin the order. As in the accepted table,
// anchors are evaluated at registration.
std::vector<Rejected> rejected_blobs() {
  // The test PKI's RSA keys take a while to make: only the cases that run make it.
  return {
      // 1: the compact form
      {"empty_body", [] { return std::string(); }, "JWT の形式ではありません"},
      {"only_white_space", [] { return std::string(" \r\n\u3000"); }, "JWT の形式ではありません"},
      {"two_parts", [] { return base64url("{}") + "." + encoded_payload(); }, "JWT の形式ではありません"},
      {"four_parts", [] { return valid_blob() + ".AAAA"; }, "JWT の形式ではありません"},
      {"trailing_dot", [] { return valid_blob() + "."; }, "JWT の形式ではありません"},
      // 2: the header's base64url
      {"header_with_a_line_break",
       [] {
         // Offset 8 lies well inside the header. White space around the whole BLOB is trimmed, but
         // a break within a part has to fail.
         std::string blob = valid_blob();
         return blob.insert(8, "\n");
       },
       "base64url の形式が正しくありません"},
      {"header_with_plus", [] { return replace_part(0, "eyJ+bGciOiJFUzI1NiJ9"); }, "base64url の形式が正しくありません"},
      {"header_with_slash", [] { return replace_part(0, "eyJ/bGciOiJFUzI1NiJ9"); }, "base64url の形式が正しくありません"},
      {"header_with_one_character_left_over", [] { return replace_part(0, "eyJhbGci0"); }, "base64url の形式が正しくありません"},
      {"header_with_spare_bits_set", [] { return replace_part(0, "eyJhbGciOiJFUzI1NiJ9QR"); }, "base64url の形式が正しくありません"},
      {"header_with_padding_inside", [] { return replace_part(0, "eyJh=bGciOiJFUzI1NiJ9"); }, "base64url の形式が正しくありません"},
      // 3: the header's JSON
      {"empty_header", [] { return replace_part(0, ""); }, "ヘッダーを解析できません"},
      {"header_not_json", [] { return es256_blob_with_header("alg=ES256"); }, "ヘッダーを解析できません"},
      {"header_is_a_list", [] { return es256_blob_with_header("[\"ES256\"]"); }, "ヘッダーを解析できません"},
      {"header_without_alg", [] { return es256_blob_with_header("{\"x5c\":[]}"); }, "ヘッダーを解析できません"},
      {"alg_null", [] { return es256_blob_with_header("{\"alg\":null,\"x5c\":[]}"); }, "ヘッダーを解析できません"},
      {"alg_a_number", [] { return es256_blob_with_header("{\"alg\":256,\"x5c\":[]}"); }, "ヘッダーを解析できません"},
      {"alg_given_twice",
       [] { return es256_blob_with_header("{\"alg\":\"ES256\",\"alg\":\"ES256\",\"x5c\":[]}"); },
       "ヘッダーを解析できません"},
      {"x5c_null", [] { return es256_blob_with_header("{\"alg\":\"ES256\",\"x5c\":null}"); }, "ヘッダーを解析できません"},
      {"x5c_a_text",
       [] { return es256_blob_with_header("{\"alg\":\"ES256\",\"x5c\":\"" + test_pki().es256_leaf.x5c_entry() + "\"}"); },
       "ヘッダーを解析できません"},
      {"x5c_holding_a_number", [] { return es256_blob_with_header("{\"alg\":\"ES256\",\"x5c\":[1]}"); }, "ヘッダーを解析できません"},
      {"x5c_given_twice",
       [] { return es256_blob_with_header("{\"alg\":\"ES256\",\"x5c\":[],\"x5c\":[]}"); },
       "ヘッダーを解析できません"},
      {"text_after_the_header", [] { return es256_blob_with_header(es256_header(chain()) + "x"); }, "ヘッダーを解析できません"},
      {"second_object_after_the_header",
       [] { return es256_blob_with_header(es256_header(chain()) + "{}"); },
       "ヘッダーを解析できません"},
      {"byte_order_mark_before_the_header",
       [] { return es256_blob_with_header("\xEF\xBB\xBF" + es256_header(chain())); },
       "ヘッダーを解析できません"},
      {"member_name_in_capitals", [] { return es256_blob_with_header("{\"ALG\":\"ES256\",\"x5c\":[]}"); }, "ヘッダーを解析できません"},
      // 4: no chain
      {"header_without_x5c", [] { return es256_blob_with_header("{\"alg\":\"ES256\"}"); }, "証明書チェーンがありません"},
      {"empty_x5c", [] { return es256_blob_with_chain({}, es256_key()); }, "証明書チェーンがありません"},
      // 5: certificate Base64
      {"certificate_in_base64url",
       [] { return es256_blob_with_chain({base64url(test_pki().es256_leaf.der), test_pki().intermediate.x5c_entry()}, es256_key()); },
       "証明書の形式が正しくありません"},
      {"certificate_without_its_closing_equals",
       [] {
         // The trailing bytes guarantee that there is an "=" to remove; a certificate whose length
         // is a multiple of 3 would have none. Certificate entries need their padding, while the
         // BLOB's own parts may omit it.
         std::string entry = base64(with_trailing_bytes(test_pki().es256_leaf.der));
         while (entry.back() == '=') entry.pop_back();
         return es256_blob_with_chain({entry, test_pki().intermediate.x5c_entry()}, es256_key());
       },
       "証明書の形式が正しくありません"},
      {"certificate_wrapped_over_lines",
       [] {
         std::string entry = test_pki().es256_leaf.x5c_entry();
         // The inserted text is a backslash and an "n", the JSON escape for a line break, because
         // JSON permits no bare line break inside a string. It goes after 64 characters, the line
         // width PEM uses.
         entry.insert(64, "\\n");
         return es256_blob_with_chain({entry, test_pki().intermediate.x5c_entry()}, es256_key());
       },
       "証明書の形式が正しくありません"},
      {"second_entry_bad_while_first_is_no_certificate",
       // Every entry is decoded before any is parsed.
       [] { return es256_blob_with_chain({base64("not a certificate"), "%%%%"}, es256_key()); },
       "証明書の形式が正しくありません"},
      // 6: certificate DER
      {"entry_not_a_certificate",
       [] { return es256_blob_with_chain({test_pki().es256_leaf.x5c_entry(), base64("not a certificate")}, es256_key()); },
       "証明書を解析できません"},
      {"certificate_cut_short",
       [] {
         // The Base64 is well formed, but the DER length now promises one byte more than there is,
         // so parsing fails and not decoding.
         return es256_blob_with_chain({base64(test_pki().es256_leaf.der.substr(0, test_pki().es256_leaf.der.size() - 1))}, es256_key());
       },
       "証明書を解析できません"},
      // 7: the anchor
      {"anchor_not_a_certificate", valid_blob, "トラストアンカーを解析できません", kNow, std::string("\x30\x00", 2)},
      {"anchor_empty", valid_blob, "トラストアンカーを解析できません", kNow, std::string()},
      // 8: the reference time
      {"now_after_year_9999", valid_blob, "現在時刻を扱えません", std::chrono::sys_days{std::chrono::year{10000} / 1 / 1} + 0s},
      {"now_before_year_0", valid_blob, "現在時刻を扱えません", std::chrono::sys_days{std::chrono::year{0} / 1 / 1} - 1s},
      {"now_in_the_last_second_of_9999", valid_blob, "証明書の有効期間外です",
       std::chrono::sys_days{std::chrono::year{10000} / 1 / 1} - 1s},
      {"now_in_the_first_second_of_year_0", valid_blob, "証明書の有効期間外です",
       std::chrono::sys_days{std::chrono::year{0} / 1 / 1} + 0s},
      // 9a: validity
      {"leaf_expired_a_second_ago", [] { return with_leaf([](CertificateSpec& s) { s.not_after = kNow - 1s; }); },
       "証明書の有効期間外です"},
      {"leaf_valid_from_the_next_second", [] { return with_leaf([](CertificateSpec& s) { s.not_before = kNow + 1s; }); },
       "証明書の有効期間外です"},
      {"intermediate_expired",
       [] { return chain_with_intermediate([](CertificateSpec& s) { s.not_after = kNow - 1s; }).blob(); },
       "証明書の有効期間外です"},
      {"root_in_the_chain_expired",
       [] {
         // Must match the trusted root's name, so that the intermediate still points to this
         // certificate as its issuer.
         CertificateSpec spec = root_spec("Test Root");
         spec.not_after = kNow - 1s;
         // The same key and name as the trusted root, so only its dates differ.
         const X509Ptr expired = issue_certificate(spec, test_pki().root.key.get(), nullptr, nullptr);
         // The intermediate's signature also verifies under this copy because the key is shared.
         // That leaves the expiry as the first fault to report.
         return es256_blob_with_chain({test_pki().es256_leaf.x5c_entry(), test_pki().intermediate.x5c_entry(), base64(der_of(expired.get()))},
                                      es256_key());
       },
       "証明書の有効期間外です"},
      {"leaf_expired_and_intermediate_no_ca",
       [] {
         // This chain carries two faults, an expired leaf and an issuer that is no CA. The
         // expected detail shows that the leaf's dates are checked before its issuer's CA flag.
         OtherChain other = chain_with_intermediate([](CertificateSpec& s) { s.basic_constraints = BasicConstraints::absent; });
         CertificateSpec spec = signer_spec();
         spec.not_after = kNow - 1s;
         // Replaces the valid leaf that the helper had already issued; blob() then picks up this
         // one with its key.
         other.leaf = issue(spec, make_p256_key(), &other.intermediate);
         return other.blob();
       },
       "証明書の有効期間外です"},
      // 9b: the issuer must be a CA
      {"intermediate_without_basic_constraints",
       [] { return chain_with_intermediate([](CertificateSpec& s) { s.basic_constraints = BasicConstraints::absent; }).blob(); },
       "中間証明書が CA ではありません"},
      {"intermediate_with_ca_false",
       [] { return chain_with_intermediate([](CertificateSpec& s) { s.basic_constraints = BasicConstraints::not_ca; }).blob(); },
       "中間証明書が CA ではありません"},
      {"intermediate_with_basic_constraints_twice",
       [] { return chain_with_intermediate([](CertificateSpec& s) { s.basic_constraints = BasicConstraints::ca_twice; }).blob(); },
       "中間証明書が CA ではありません"},
      {"chain_in_reverse_order",
       [] { return es256_blob_with_chain({test_pki().intermediate.x5c_entry(), test_pki().es256_leaf.x5c_entry()}, es256_key()); },
       "中間証明書が CA ではありません"},
      // 9c: each link's signature
      {"leaf_signed_by_another_key",
       [] {
         // The certificate names the intermediate as issuer but is signed with this unrelated key,
         // so the names fit and the link's signature does not.
         const EvpPkeyPtr stranger = make_p256_key();
         // Just the key is needed here; the certificate is made separately below, since its
         // signing key differs from the issuer's.
         const Issued leaf{make_p256_key(), {}, {}};
         const X509Ptr certificate =
             issue_certificate(signer_spec(), leaf.key.get(), test_pki().intermediate.certificate.get(), stranger.get());
         return es256_blob_with_chain({base64(der_of(certificate.get())), test_pki().intermediate.x5c_entry()}, leaf.key.get());
       },
       "証明書チェーンの署名が正しくありません"},
      {"intermediate_left_out_before_the_root",
       [] {
         // The root is a CA within its dates, so those checks pass. It did not sign the leaf,
         // though, and the link fails.
         return es256_blob_with_chain({test_pki().es256_leaf.x5c_entry(), test_pki().root.x5c_entry()}, es256_key());
       },
       "証明書チェーンの署名が正しくありません"},
      {"certificate_changed_after_signing",
       [] {
         // A copy, so the shared test leaf stays intact for the other cases.
         std::string der = test_pki().es256_leaf.der;
         const std::size_t at = der.find(kSignerName);
         // Swapping one letter keeps the length, so the DER still parses and the damage first
         // shows in the certificate's signature.
         der[at] = 'n';
         return es256_blob_with_chain({base64(der), test_pki().intermediate.x5c_entry()}, es256_key());
       },
       "証明書チェーンの署名が正しくありません"},
      // 10: trust
      {"leaf_alone_without_its_intermediate",
       [] { return es256_blob_with_chain({test_pki().es256_leaf.x5c_entry()}, es256_key()); },
       "信頼できる発行元の証明書ではありません"},
      {"chain_of_another_root",
       [] {
         // Has the same name as the test root but another key. The chain is sound within itself,
         // so this shows that a matching name does not stand in for the anchor's key.
         static const Issued other_root = issue(root_spec("Test Root"), make_p256_key(), nullptr);
         const Issued intermediate = issue(root_spec("Test Intermediate"), make_p256_key(), &other_root);
         const Issued leaf = issue(signer_spec(), make_p256_key(), &intermediate);
         return es256_blob_with_chain({leaf.x5c_entry(), intermediate.x5c_entry()}, leaf.key.get());
       },
       "信頼できる発行元の証明書ではありません"},
      {"chain_ending_in_the_trusted_root_with_bytes_after_it",
       [] {
         // The added bytes do not stop the root from parsing, but they end its equality with the
         // anchor. Since its signature was made by another key, that route to trust is closed too.
         const CrossSignedRoot& cross = cross_signed_root();
         return es256_blob_with_chain({cross.leaf.x5c_entry(), base64(with_trailing_bytes(cross.root.der))},
                                      cross.leaf.key.get());
       },
       "信頼できる発行元の証明書ではありません", kNow, cross_signed_root().root.der},
      {"self_signed_leaf",
       [] {
         // Carries the right signer name, which does not help: trust is decided before the name is
         // looked at.
         CertificateSpec spec = signer_spec();
         const Issued leaf = issue(spec, make_p256_key(), nullptr);
         return es256_blob_with_chain({leaf.x5c_entry()}, leaf.key.get());
       },
       "信頼できる発行元の証明書ではありません"},
      // 11: the signer's name
      {"san_naming_other_hosts_while_common_name_is_the_signer",
       [] { return with_leaf([](CertificateSpec& s) { s.dns_names = {"mds2.fidoalliance.org", "example.com"}; }); },
       "署名者が FIDO Alliance の MDS ではありません"},
      {"signer_name_with_a_suffix",
       [] { return with_leaf([](CertificateSpec& s) { s.dns_names = {std::string(kSignerName) + ".example"}; }); },
       "署名者が FIDO Alliance の MDS ではありません"},
      {"no_san_and_another_common_name",
       [] {
         // Both places for a name are changed: clearing the DNS names makes the check fall back to
         // the common name, which is then a different host.
         return with_leaf([](CertificateSpec& s) {
           s.dns_names.clear();
           s.common_name = "mds.example.com";
         });
       },
       "署名者が FIDO Alliance の MDS ではありません"},
      {"signer_name_checked_before_alg",
       [] {
         // Both the name and the algorithm are wrong here, and the name must be the one reported.
         const Issued leaf = leaf_from_intermediate([](CertificateSpec& s) { s.dns_names = {"other.example"}; });
         return signed_blob(header_json("HS256", {leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}), kPayload,
                            es256_signer(leaf.key.get()));
       },
       "署名者が FIDO Alliance の MDS ではありません"},
      // 12: the algorithm
      {"alg_in_lower_case",
       [] {
         // A genuine RS256 signature with its own chain, so the spelling of `alg` is the sole
         // fault. The comparison is case-sensitive and the detail repeats the text as sent.
         return signed_blob(header_json("rs256", test_pki().chain_of(test_pki().rs256_leaf)), kPayload,
                            rs256_signer(test_pki().rs256_leaf.key.get()));
       },
       "未対応の署名アルゴリズム rs256"},
      {"alg_none", [] { return es256_blob_with_header(header_json("none", chain())); }, "未対応の署名アルゴリズム none"},
      {"alg_es384", [] { return es256_blob_with_header(header_json("ES384", chain())); }, "未対応の署名アルゴリズム ES384"},
      {"alg_empty", [] { return es256_blob_with_header(header_json("", chain())); }, "未対応の署名アルゴリズム "},
      {"alg_checked_before_the_signature_is_decoded",
       [] {
         // Built by hand, as no real signature is wanted: the "!!" is not base64url and would give
         // another detail if it were decoded before the algorithm check.
         const std::string header = base64url(header_json("PS256", chain()));
         return header + "." + encoded_payload() + ".!!";
       },
       "未対応の署名アルゴリズム PS256"},
      // 14: the signature's base64url
      {"signature_with_a_slash", [] { return replace_part(2, "ab/c"); }, "base64url の形式が正しくありません"},
      {"signature_with_a_line_break",
       [] {
         std::string blob = valid_blob();
         // Four characters from the end puts the break inside the signature. At the very end it
         // would be trimmed as surrounding white space and the BLOB would pass.
         return blob.insert(blob.size() - 4, "\n");
       },
       "base64url の形式が正しくありません"},
      // 15: the signature
      {"es256_signature_in_der_form",
       [] { return signed_blob(es256_header(chain()), kPayload, es256_der_signer(es256_key())); },
       "署名が正しくありません"},
      {"es256_signature_cut_to_63_bytes",
       [] {
         // A JWS ES256 signature is 64 bytes, two numbers of 32 each. The 63 bytes left encode to
         // 84 whole characters, so decoding succeeds and the length is what fails.
         const Signer sign = es256_signer(es256_key());
         return signed_blob(es256_header(chain()), kPayload,
                            [&sign](std::string_view input) { return sign(input).substr(0, 63); });
       },
       "署名が正しくありません"},
      {"empty_signature", [] { return replace_part(2, ""); }, "署名が正しくありません"},
      {"payload_changed_after_signing", [] { return replace_part(1, base64url("{\"no\":43}")); }, "署名が正しくありません"},
      {"payload_padding_added_after_signing", [] { return replace_part(1, encoded_payload() + "="); }, "署名が正しくありません"},
      {"signed_by_another_p256_key",
       [] {
         // The chain is the genuine one, so this proves that the BLOB's signature is checked
         // against the key in the leaf certificate.
         const EvpPkeyPtr stranger = make_p256_key();
         return signed_blob(es256_header(chain()), kPayload, es256_signer(stranger.get()));
       },
       "署名が正しくありません"},
      {"rs256_named_for_a_p256_key",
       [] { return signed_blob(header_json("RS256", chain()), kPayload, es256_signer(es256_key())); },
       "署名が正しくありません"},
      {"es256_named_for_an_rsa_key",
       [] {
         // ES256 is a supported name, so the mismatch with the RSA key in the leaf is reported as
         // a bad signature and not as an unsupported algorithm.
         return signed_blob(header_json("ES256", test_pki().chain_of(test_pki().rs256_leaf)), kPayload,
                            rs256_signer(test_pki().rs256_leaf.key.get()));
       },
       "署名が正しくありません"},
      {"rsa_key_below_2048_bits",
       [] {
         // The signature is made with the leaf's matching key, so the small key size is what makes
         // it fail. The detail does not tell this apart from any other bad signature.
         const Issued leaf = issue(signer_spec(), make_rsa_key(1024), &test_pki().intermediate);
         return signed_blob(header_json("RS256", {leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}), kPayload,
                            rs256_signer(leaf.key.get()));
       },
       "署名が正しくありません"},
      {"payload_unreadable_and_unsigned",
       // A payload is decoded only after its signature verified.
       [] { return replace_part(1, "%%%"); },
       "署名が正しくありません"},
      // 16: the payload's base64url, under a valid signature
      {"signed_payload_not_base64url",
       [] {
         // The payload part is passed already encoded, so the signature covers this very text and
         // verifies. The "+" is outside the base64url alphabet, so the failure comes at the last
         // decoding step.
         return signed_compact(base64url(es256_header(chain())), "not+base64url", es256_signer(es256_key()));
       },
       "base64url の形式が正しくありません"},
  };
}

class VerifyRejectsTest : public ::testing::TestWithParam<Rejected> {};

TEST_P(VerifyRejectsTest, AnswersTheDetailOfTheFirstFailingCheck) {
  const Rejected& rejected = GetParam();
  // Each case brings its own time and anchor, with kNow and the test root as defaults.
  const qvd::Result<std::string> payload = verify_mds_blob(rejected.blob(), rejected.now, trust_with_anchor(rejected.anchor));
  ASSERT_FALSE(payload.ok());
  // Compares the full text, so a BLOB that fails at a different check than intended is caught
  // here.
  EXPECT_EQ(payload.error(), expected_failure(rejected.detail));
}

INSTANTIATE_TEST_SUITE_P(Blobs, VerifyRejectsTest, ::testing::ValuesIn(rejected_blobs()),
                         [](const auto& info) { return info.param.name; });

TEST(VerifyMdsBlob, SignerNameComesFromTheTrust) {
  MdsTrust trust = test_pki().trust();
  // The BLOB and chain are the ones that pass elsewhere; changing just the expected name shows
  // that the check reads it from the trust and has no fixed name of its own.
  trust.signer_name = "mds3.fidoalliance.org";
  const qvd::Result<std::string> payload = verify_mds_blob(test_pki().es256_blob(kPayload), kNow, trust);
  ASSERT_FALSE(payload.ok());
  EXPECT_EQ(payload.error(), expected_failure("署名者が FIDO Alliance の MDS ではありません"));
}

TEST(VerifyMdsBlob, CutsTheReferenceTimeToWholeSeconds) {
  // A leaf whose notAfter is kNow stays valid through the rest of that second.
  const Issued leaf = leaf_from_intermediate([](CertificateSpec& spec) { spec.not_after = kNow; });
  const std::string blob = es256_blob_with_chain({leaf.x5c_entry(), test_pki().intermediate.x5c_entry()}, leaf.key.get());
  // For example, if kNow were 12:00:00, this is 12:00:00.999. Compared uncut, it would already lie
  // after notAfter.
  const auto within_second = std::chrono::system_clock::time_point(kNow) + 999ms;
  // The built-in trust does not know the test root, so the answer shows how far the chain got:
  // past the validity checks at the cut time, stopped at the trust check.
  EXPECT_EQ(verify_mds_blob(blob, within_second).error(), expected_failure("信頼できる発行元の証明書ではありません"));
  // One second later the time is cut to kNow + 1s, which is past notAfter, so the same BLOB now
  // stops at the earlier validity check.
  EXPECT_EQ(verify_mds_blob(blob, within_second + 1s).error(), expected_failure("証明書の有効期間外です"));
}

TEST(VerifyMdsBlob, FailureTextWrapsTheDetail) {
  // The expected text is written out in full and does not use expected_failure, so the helper and
  // the production function are not merely compared with each other.
  EXPECT_EQ(mds_invalid_error("JWT の形式ではありません"), "MDS_INVALID: メタデータの検証に失敗しました (JWT の形式ではありません)");
}

}  // namespace
}  // namespace zo::mds::testing
