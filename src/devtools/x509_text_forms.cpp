/*
 * Renders parts of an X.509 certificate as display text, working on OpenSSL's own structures and
 * never changing them. A distinguished name is built entry by entry from an attribute type and a
 * value, and a general name picks its form by its type tag, calling back into the distinguished
 * name and object identifier writers where it contains one. Problems have no error channel: they
 * show up as fixed texts or as an empty part within the returned string.
 */
#include "devtools/x509_text_forms.hpp"

#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "devtools/byte_text.hpp"
#include "devtools/error_forms.hpp"
#include "qvd/text.hpp"

namespace zo::devtools {
namespace {

constexpr std::string_view kInvalidName = "<X509Error: Invalid X.509 name>";

// A view into the string's own buffer, valid only as long as the ASN1_STRING is. The length comes
// from the structure and not from a terminator, so a NUL inside the value is kept.
std::string_view string_bytes(const ASN1_STRING* text) {
  return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)), static_cast<std::size_t>(ASN1_STRING_length(text))};
}

std::string string_hex(const ASN1_STRING* bytes) {
  return lower_hex(std::span(ASN1_STRING_get0_data(bytes), static_cast<std::size_t>(ASN1_STRING_length(bytes))));
}

// The value of a character-string attribute as text, nothing when it is not text; another
// type as "#" and the hexadecimal of its encoding.
std::optional<std::string> attribute_value(const ASN1_STRING* value) {
  // BMPString stores two bytes per character and UniversalString four, so these are converted to
  // UTF-8. The other character strings are taken byte for byte and only checked.
  switch (ASN1_STRING_type(value)) {
    case V_ASN1_BMPSTRING:
    case V_ASN1_UNIVERSALSTRING: {
      unsigned char* converted = nullptr;
      // On success OpenSSL allocates the buffer and the caller must free it, hence the copy before
      // OPENSSL_free; a negative length means there is no text to copy.
      const int length = ASN1_STRING_to_UTF8(&converted, value);
      if (length < 0) return std::nullopt;
      std::string text(reinterpret_cast<const char*>(converted), static_cast<std::size_t>(length));
      OPENSSL_free(converted);
      return text;
    }
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_NUMERICSTRING: {
      const std::string_view bytes = string_bytes(value);
      // Applies to T61String too: a lone byte 0xE9, an accented letter in Latin-1, is not valid
      // UTF-8 and gives nothing.
      if (!qvd::is_valid_utf8(bytes)) return std::nullopt;
      return std::string(bytes);
    }
    default:
      return "#" + string_hex(value);
  }
}

std::string attribute_type(const ASN1_OBJECT* object) {
  // NID_undef means OpenSSL's object table does not hold the type, so the dotted number is written
  // in place of a short name such as "CN".
  const int nid = OBJ_obj2nid(object);
  if (nid == NID_undef) return "OID(" + dotted_oid(object) + ")";
  return OBJ_nid2sn(nid);
}

template <class T>
std::string der_hex(const T* value, int (*encode)(const T*, unsigned char**)) {
  // Starting from null makes the i2d function allocate the buffer and leave `der` at its start;
  // given a buffer, it would move the pointer past the bytes written. A failed encoding yields an
  // empty string, and freeing null does nothing.
  unsigned char* der = nullptr;
  const int length = encode(value, &der);
  std::string hex = length > 0 ? lower_hex(std::span(der, static_cast<std::size_t>(length))) : std::string();
  OPENSSL_free(der);
  return hex;
}

std::string ip_address_text(const ASN1_OCTET_STRING* address) {
  std::string octets;
  // Reading each char into an unsigned char keeps 192 from becoming -64. The octets are not
  // counted, so a 16-byte IPv6 address comes out as sixteen decimal numbers.
  for (const unsigned char byte : string_bytes(address)) {
    octets += (octets.empty() ? "" : ", ") + std::to_string(byte);
  }
  return "IPAddress([" + octets + "])";
}

}  // namespace

std::string dotted_oid(const ASN1_OBJECT* object) {
  std::array<char, 128> buffer{};
  // The final 1 asks for digits even when the object has a name. The return value is the full
  // length without the NUL, even when the text was cut: 127 characters fit the buffer, 128 take
  // the second pass below.
  const int length = OBJ_obj2txt(buffer.data(), static_cast<int>(buffer.size()), object, 1);
  if (length <= 0) return "";
  if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
  // One extra place for the terminating NUL that OBJ_obj2txt writes, dropped again by the resize.
  std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
  OBJ_obj2txt(long_text.data(), length + 1, object, 1);
  long_text.resize(static_cast<std::size_t>(length));
  return long_text;
}

std::string distinguished_name_text(const X509_NAME* name) {
  std::string text;
  int previous_set = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const auto value = attribute_value(X509_NAME_ENTRY_get_data(entry));
    // One unreadable value discards the text built so far, so a partial name is never returned.
    if (!value) return std::string(kInvalidName);
    const int set = X509_NAME_ENTRY_set(entry);
    // Entries of one relative name share a set number. Sets 0, 1, 1, 2 give ", " before the second
    // entry, " + " before the third and ", " before the fourth.
    if (i > 0) text += set == previous_set ? " + " : ", ";
    previous_set = set;
    text += attribute_type(X509_NAME_ENTRY_get_object(entry)) + "=" + *value;
  }
  return text;
}

std::string certificate_time_text(const ASN1_TIME* time) {
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm parts{};
  // The month is range-checked because it indexes kMonths. Pass a real time: OpenSSL reads a null
  // one as the current time.
  if (ASN1_TIME_to_tm(time, &parts) != 1 || parts.tm_mon < 0 || parts.tm_mon > 11) {
    return "Invalid date: the certificate time is not a valid date";
  }
  // tm_mon counts from 0 and tm_year from 1900: 2, day 5 and 125 give "Mar  5" and 2025. The
  // offset can be fixed because ASN1_TIME_to_tm answers in GMT.
  return fmt::format("{} {:>2} {:02}:{:02}:{:02} {} +00:00", kMonths[static_cast<std::size_t>(parts.tm_mon)],
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, parts.tm_year + 1900);
}

std::string general_name_text(const GENERAL_NAME* name) {
  // `d` is a union and `type` says which member is live, so each case may touch only its own.
  switch (name->type) {
    case GEN_DNS:
      return "DNSName(" + debug_quoted(string_bytes(name->d.dNSName)) + ")";
    case GEN_EMAIL:
      return "RFC822Name(" + debug_quoted(string_bytes(name->d.rfc822Name)) + ")";
    case GEN_URI:
      return "URI(" + debug_quoted(string_bytes(name->d.uniformResourceIdentifier)) + ")";
    case GEN_IPADD:
      return ip_address_text(name->d.iPAddress);
    case GEN_RID:
      return "RegisteredID(" + dotted_oid(name->d.registeredID) + ")";
    case GEN_DIRNAME:
      // An unreadable directory name does not fail the call; its error text appears between the
      // parentheses.
      return "DirectoryName(" + distinguished_name_text(name->d.directoryName) + ")";
    case GEN_OTHERNAME:
      return "OtherName(" + dotted_oid(name->d.otherName->type_id) + ", " +
             der_hex<ASN1_TYPE>(name->d.otherName->value, i2d_ASN1_TYPE) + ")";
    case GEN_X400:
      return "X400Address(" + string_hex(name->d.x400Address) + ")";
    case GEN_EDIPARTY:
      return "EDIPartyName(" + der_hex<EDIPARTYNAME>(name->d.ediPartyName, i2d_EDIPARTYNAME) + ")";
    default:
      return "Invalid()";
  }
}

}  // namespace zo::devtools
