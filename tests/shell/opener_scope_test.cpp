#include "platform/opener_scope.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qvd/text.hpp"

namespace zo::platform {
namespace {

struct ScopeCase {
  std::string url;
  std::optional<UrlRefusal> refusal;  // nothing: opened
};

constexpr auto kOpened = std::nullopt;
constexpr auto kTooLong = UrlRefusal::too_long;
constexpr auto kUnsafe = UrlRefusal::unsafe_characters;
constexpr auto kOutside = UrlRefusal::outside_scope;
constexpr auto kNoHost = UrlRefusal::no_host;
constexpr auto kUserName = UrlRefusal::user_name;
constexpr auto kOtherFields = UrlRefusal::other_fields;

// "https://example.com/" and then "a" up to `length` characters.
std::string url_of_length(std::size_t length) {
  const std::string start = "https://example.com/";
  return start + std::string(length - start.size(), 'a');
}

// The same, made of three-byte characters after the host: characters are counted, not bytes.
std::string japanese_url_of_length(std::size_t length) {
  std::string url = "https://example.com/";
  for (std::size_t count = url.size(); count < length; ++count) url += "あ";
  return url;
}

TEST(OpenerScope, OpensOnlyMailTelephoneAndWebAddresses) {
  const ScopeCase kCases[] = {
      {"https://example.com/", kOpened},
      {"https://example.com/path?q=1#frag", kOpened},
      {"http://example.com", kOpened},
      {"https://example.com:8443/", kOpened},
      {"https://[2001:db8::1]:443/", kOpened},
      {"https://例え.jp/パス", kOpened},
      {"mailto:someone@example.com", kOpened},
      {"mailto:", kOpened},
      {"mailto:a@example.com,b@example.com", kOpened},
      {"tel:+81-3-1234-5678", kOpened},
      {"tel:+1-201-555-0123;ext=1234", kOpened},
      // Scheme names and mail field names are case-insensitive.
      {"HTTPS://EXAMPLE.COM/", kOpened},
      {"Http://example.com", kOpened},
      {"hTtPs://example.com", kOpened},
      {"MailTo:a@b.c", kOpened},
      {"MAILTO:a@b.c?SUBJECT=Hi&Body=Text", kOpened},
      {"TEL:110", kOpened},
      // Mail fields: subject and body only; nothing a mail program would act on.
      {"mailto:support@example.com?subject=Zevrin%20Ostrel", kOpened},
      {"mailto:support@example.com?subject=a&body=b%0D%0Ac", kOpened},
      {"mailto:support@example.com?body=", kOpened},
      {"mailto:support@example.com?attach=/home/user/.ssh/id_ed25519", kOtherFields},
      {"mailto:support@example.com?subject=a&attachment=file:///etc/passwd", kOtherFields},
      {"mailto:support@example.com?cc=other@example.com", kOtherFields},
      {"mailto:support@example.com?BCC=other@example.com", kOtherFields},
      {"mailto:support@example.com?to=other@example.com", kOtherFields},
      {"mailto:support@example.com?subject", kOtherFields},
      {"mailto:support@example.com?", kOtherFields},
      {"mailto:support@example.com?subject=a&&body=b", kOtherFields},
      {"mailto:support@example.com?%73ubject=a", kOtherFields},
      {"tel:110?body=a", kOpened},
      {"tel:110?attach=/etc/passwd", kOtherFields},
      // Not in the scope.
      {"ftp://example.com/file", kOutside},
      {"file:///etc/passwd", kOutside},
      {"FILE:///etc/passwd", kOutside},
      {"javascript:alert(1)", kOutside},
      {"JavaScript:alert(1)", kOutside},
      {"data:text/html,<script>alert(1)</script>", kOutside},
      {"zevrin://app/index.html", kOutside},
      {"about:blank", kOutside},
      {"smb://server/share", kOutside},
      {"sms:110?body=a", kOutside},
      {"httpsx://example.com", kOutside},
      {"https+evil://example.com", kOutside},
      // "http://" and "https://" need the slashes and a host.
      {"http:example.com", kOutside},
      {"https:/example.com", kOutside},
      {"https:", kOutside},
      {"https://", kNoHost},
      {"https:///etc/passwd", kNoHost},
      {"https://?q=1", kNoHost},
      {"https://#top", kNoHost},
      {"https://:443/", kNoHost},
      {"https://example.com:https/", kNoHost},
      {"https://[]/", kNoHost},
      {"https://[2001:db8::1/", kNoHost},
      // A user name makes the URL look as if it led to another host.
      {"https://bank.example.com@evil.example/", kUserName},
      {"https://user:password@example.com/", kUserName},
      {"https://@example.com/", kUserName},
      {"https://evil.example\\@bank.example.com/", kUserName},
      {"https://bank.example.com\\evil/", kUserName},
      {"https://example.com/@user", kOpened},
      {"https://example.com/?next=a@b", kOpened},
      // No scheme at all.
      {"example.com", kOutside},
      {"//example.com/path", kOutside},
      {"/etc/passwd", kOutside},
      {"", kOutside},
      {":https://example.com", kOutside},
      {"1http://example.com", kOutside},
      // Blanks, controls, other spaces and bidirectional formatting could split or disguise the
      // URL for the handler or the reader.
      {"ht tp://example.com", kUnsafe},
      {" https://example.com", kUnsafe},
      {"https://example.com/a b", kUnsafe},
      {"https://example.com/\n--flag", kUnsafe},
      {"https://example.com/\x7f", kUnsafe},
      {"\thttps://example.com", kUnsafe},
      {std::string("https://example.com/\0.evil", 26), kUnsafe},
      {"https://example.com/\u0085", kUnsafe},
      {"https://example.com/\u009B31m", kUnsafe},
      {"https://example.com/\u00A0", kUnsafe},
      {"https://example.com/\u3000", kUnsafe},
      {"https://example.com/\u2009", kUnsafe},
      {"https://example.com/\u2028", kUnsafe},
      {"https://example.com/\u2029", kUnsafe},
      {"https://example.com/\u202Efdp.exe", kUnsafe},
      {"https://example.com/\u202A", kUnsafe},
      {"https://example.com/\u202D", kUnsafe},
      {"https://\u2066example.com\u2069/", kUnsafe},
      {"https://example.com/\u2067", kUnsafe},
      {"https://example.com/\u2068", kUnsafe},
      {"https://example.com/\u200F", kUnsafe},
      {"https://example.com/\u061C", kUnsafe},
      {"mailto:a@b.c?subject=\u202Etxt.exe", kUnsafe},
      {"https://example.com/\xFF", kUnsafe},
      {"https://example.com/\xC0\xA0", kUnsafe},
      // At most 2,048 characters, however many bytes they take.
      {url_of_length(2048), kOpened},
      {url_of_length(2049), kTooLong},
      {japanese_url_of_length(2048), kOpened},
      {japanese_url_of_length(2049), kTooLong},
      {std::string(1 << 20, '\n'), kTooLong},
  };
  for (const ScopeCase& c : kCases) {
    EXPECT_EQ(opener_url_refusal(c.url), c.refusal) << qvd::quoted_prefix(c.url, 80);
  }
}

}  // namespace
}  // namespace zo::platform
