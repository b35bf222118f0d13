#pragma once
// How the JWT tool writes what a certificate holds: distinguished names on one line, times,
// and the names of the subject alternative name extension.

#include <string>

#include <openssl/x509v3.h>

namespace zo::devtools {

// "CN=Leaf, O=Example + OU=Keys, C=JP": relative names in stored order joined by ", ", the
// attributes of one joined by " + ", each as short name, "=" and value; a type the registry
// does not know as OID(1.2.3). A character string that is not text makes the whole name
// "<X509Error: Invalid X.509 name>".
std::string distinguished_name_text(const X509_NAME* name);

// "Mar  5 09:07:03 2025 +00:00", or "Invalid date: {}" when the time cannot be read.
std::string certificate_time_text(const ASN1_TIME* time);

// DNSName("example.com"), IPAddress([192, 0, 2, 1]), URI("…"), RFC822Name("…"), …
std::string general_name_text(const GENERAL_NAME* name);

// The object identifier in dotted-decimal form.
std::string dotted_oid(const ASN1_OBJECT* object);

}  // namespace zo::devtools
