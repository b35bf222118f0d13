// dev_parse_jwt through its body: the parts, their decoding and the certificates of x5c.
#include <gtest/gtest.h>

#include <string>

#include "devtools/byte_text.hpp"
#include "devtools/jwt_parse.hpp"
#include "devtools/test_certificate.hpp"

namespace zo::devtools {
namespace {

// Builds tokens from JSON text and checks what parse_jwt makes of their parts and of the
// certificates in the header's x5c list. The helper here encodes standard Base64, swaps its two
// special characters for the URL-safe ones and drops the padding unless asked to keep it. The
// table compares the decoded parts or the exact failure, while the later tests look at the
// certificates alone.
std::string base64url(std::string_view text, bool padded = false) {
  std::string encoded = encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  for (char& c : encoded) c = c == '+' ? '-' : c == '/' ? '_' : c;
  // For empty text the search finds nothing and answers npos; adding 1 wraps to 0, so the erase is
  // still valid.
  if (!padded) encoded.erase(encoded.find_last_not_of('=') + 1);
  return encoded;
}

// Here typ stands before alg, and sub before n in the payload, so the sorted expected text shows
// that parsing reorders members.
const std::string kHeader = base64url(R"({"typ":"JWT","alg":"HS256"})");
const std::string kPayload = base64url(R"({"sub":"1","n":[1,2.5]})");

struct JwtCase {
  const char* name;
  std::string token;
  std::string expected;  // header, payload, signatureHex and signatureB64 as JSON, or the failure
  bool fails = false;
};

class ParseJwt : public testing::TestWithParam<JwtCase> {};

TEST_P(ParseJwt, AnswersThePartsOrTheFailure) {
  const auto parsed = parse_jwt(GetParam().token);
  if (GetParam().fails) {
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), GetParam().expected);
    return;
  }
  ASSERT_TRUE(parsed) << parsed.error();
  // Only these four members are compared, so a row says nothing about certificates. They are
  // dumped in the order written here, which is why signatureHex precedes signatureB64 in the
  // expected text.
  const qvd::Json shown = {{"header", (*parsed)["header"]},
                           {"payload", (*parsed)["payload"]},
                           {"signatureHex", (*parsed)["signatureHex"]},
                           {"signatureB64", (*parsed)["signatureB64"]}};
  EXPECT_EQ(shown.dump(), GetParam().expected);
}

// Left open after the comma: each row appends its signature members and the closing brace.
const std::string kParsed = R"({"header":{"alg":"HS256","typ":"JWT"},"payload":{"n":[1,2.5],"sub":"1"},)";
const std::string kPartCount = "JWT は 2 つまたは 3 つのパート (ヘッダー.ペイロード[.署名]) である必要があります";

// A signature that cannot be decoded is no failure: its hex is empty and its text is kept, with
// invalid UTF-8 shown as U+FFFD. A payload that is not JSON is answered as text, but a header must
// be JSON. Failures give a zero-based index and the byte, so "ey+" answers 2 and 43. Five
// characters leave one over, six bits that make no byte. In "eyJhIb" six symbols carry 36 bits for
// four bytes, and the last four bits must be zero; b is 27, binary 011011, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseJwt,
    testing::Values(
        JwtCase{"SignedMembersSorted", kHeader + "." + kPayload + ".AQL_",
                kParsed + R"("signatureHex":"0102ff","signatureB64":"AQL_"})"},
        JwtCase{"TrimmedAround", " \n" + kHeader + "." + kPayload + "\r\n\t", kParsed + R"("signatureHex":"","signatureB64":""})"},
        JwtCase{"EmptySignaturePart", kHeader + "." + kPayload + ".", kParsed + R"("signatureHex":"","signatureB64":""})"},
        JwtCase{"PaddedParts", base64url(R"({"typ":"JWT","alg":"HS256"})", true) + "." + base64url(R"({"sub":"1","n":[1,2.5]})", true) + ".AQI=",
                kParsed + R"("signatureHex":"0102","signatureB64":"AQI="})"},
        JwtCase{"UndecodableSignature", kHeader + "." + kPayload + ".A+B",
                kParsed + R"("signatureHex":"","signatureB64":"A+B"})"},
        JwtCase{"SignatureNotText", kHeader + "." + kPayload + ".a\xff",
                kParsed + R"("signatureHex":"","signatureB64":"a)" "\xef\xbf\xbd" R"("})"},
        JwtCase{"PayloadNotJson", kHeader + "." + base64url("hi \xff") + ".",
                R"({"header":{"alg":"HS256","typ":"JWT"},"payload":"hi )" "\xef\xbf\xbd" R"(","signatureHex":"","signatureB64":""})"},
        JwtCase{"LaterMemberWins", base64url(R"({"a":1,"a":2})") + "." + kPayload,
                R"({"header":{"a":2},"payload":{"n":[1,2.5],"sub":"1"},"signatureHex":"","signatureB64":""})"},
        JwtCase{"PlusInHeader", "ey+." + kPayload, "ヘッダーの base64url デコードに失敗しました: InvalidByte(2, 43)", true},
        JwtCase{"OneCharacterLeftOver", "eyJhI." + kPayload, "ヘッダーの base64url デコードに失敗しました: InvalidLength(5)", true},
        JwtCase{"LastSymbolBits", "eyJhIb." + kPayload, "ヘッダーの base64url デコードに失敗しました: InvalidLastSymbol(5, 98)", true},
        JwtCase{"HeaderNotJson", base64url("{\"a\":}") + "." + kPayload,
                "ヘッダー JSON のパースに失敗しました: Error(\"syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal\", line: 1, column: 6)",
                true},
        JwtCase{"SlashInPayload", kHeader + ".a/b", "ペイロードの base64url デコードに失敗しました: InvalidByte(1, 47)", true},
        JwtCase{"FourParts", kHeader + "." + kPayload + ".a.b", kPartCount, true},
        JwtCase{"NoDot", kHeader, kPartCount, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The signature is just the bytes 01 02, so describing the certificates cannot depend on a
// signature that verifies.
std::string x5c_token(const qvd::Json& chain) {
  return base64url(qvd::Json{{"alg", "ES256"}, {"x5c", chain}}.dump()) + "." + kPayload + ".AQI";
}

std::string standard_base64(const std::vector<std::uint8_t>& der) { return encode_base64(der); }

// A multi-valued relative name is stored sorted by its encoding, so OU comes before O.
TEST(ParseJwtCertificates, DescribesEveryField) {
  const auto der = testing_support::make_certificate({});
  const auto parsed = parse_jwt(x5c_token({standard_base64(der)}));
  ASSERT_TRUE(parsed) << parsed.error();
  ASSERT_EQ((*parsed)["certificates"].size(), 1U);
  // The dump is compared, so member order counts too. Days are padded with a space to two places.
  // The serial is shown with its leading zero byte, which DER puts before 80 to keep the number
  // positive.
  const qvd::Json expected = {
      {"subject",
       "CN=Leaf Ü, OU=Keys + O=Example, C=JP, L=Tokyo, ST=Tokyo-to, emailAddress=keys@example.com, OID(1.2.3.4)=custom"},
      {"issuer", "CN=Root"},
      {"notBefore", "Mar  5 09:07:03 2024 +00:00"},
      {"notAfter", "Dec 25 23:59:59 2034 +00:00"},
      {"serialNumber", "0080"},
      {"signatureAlgorithm", "1.2.840.10045.4.3.2"},
      {"san",
       {"DNSName(\"key.example.com\")", "RFC822Name(\"a\\\"b@example.com\")", "URI(\"https://example.com/x\")",
        "IPAddress([192, 0, 2, 1])", "RegisteredID(1.2.3.5)"}},
      {"isCa", true},
      {"rawDerHex", lower_hex(der)},
  };
  EXPECT_EQ((*parsed)["certificates"][0].dump(), expected.dump());
}

TEST(ParseJwtCertificates, SkipsWhatIsNoCertificate) {
  const auto ca = testing_support::make_certificate({});
  // The two certificates differ in isCa, so the results below show which entries survived and in
  // what order.
  const auto leaf = testing_support::make_certificate({.ca = false, .alternative_name_extensions = 2});
  std::string unpadded_url = standard_base64(leaf);
  for (char& c : unpadded_url) c = c == '+' ? '-' : c == '/' ? '_' : c;
  unpadded_url.erase(unpadded_url.find_last_not_of('=') + 1);
  std::string broken = standard_base64(ca);
  // A line break inside the Base64 spoils an entry, unlike the spaces around the next one, which
  // are trimmed.
  broken.insert(10, "\n");
  // Of six entries two remain: the one with spaces around it and the unpadded URL-safe one. The
  // number is not text, "%%%" is not Base64, and "AQI" decodes to two bytes that form no
  // certificate. Bad entries are passed over without failing the token.
  const auto parsed = parse_jwt(x5c_token({7, "%%%", broken, " " + standard_base64(ca) + " ", unpadded_url, "AQI"}));
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& certificates = (*parsed)["certificates"];
  ASSERT_EQ(certificates.size(), 2U);
  EXPECT_EQ(certificates[0]["isCa"], true);
  EXPECT_EQ(certificates[1]["isCa"], false);
  EXPECT_EQ(certificates[1]["san"], qvd::Json::array()) << "two alternative-name extensions give none";
}

}  // namespace
}  // namespace zo::devtools
