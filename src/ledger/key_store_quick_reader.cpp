#include "ledger/key_store_quick_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "ledger/backup_envelope.hpp"
#include "ledger/json_plain_bytes.hpp"
#include "ledger/ledger_template_json.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

// The record's members in their written order; a bit each in the set of members seen.
constexpr std::array<std::string_view, 14> kRecordMembers = {
    "id",   "credentialId", "protocol", "rpId",         "nickname",        "colorTag",  "memo",
    "tags", "productName",  "aaguid",   "registeredAt", "lastConnectedAt", "updatedAt", "customFields"};
constexpr std::uint32_t kRequiredMembers = 0b00111111111011;  // all but protocol, updatedAt, customFields

constexpr std::array<std::string_view, 5> kPayloadMembers = {"version", "exportedAt", "keys", "fingerprintNames",
                                                             "ledgerTemplate"};
constexpr std::uint32_t kRequiredPayloadMembers = 0b01111;  // all but ledgerTemplate

constexpr std::array<std::string_view, 5> kEnvelopeMembers = {"format", "version", "createdAt", "encryption",
                                                              "payload"};
constexpr std::array<std::string_view, 6> kEncryptionMembers = {"method", "salt", "nonce", "credentialId",
                                                                "productName", "aaguid"};

// The place of `name` among `members` when it is one of them, seen for the first time (a bit
// each in `seen`); nothing for another name or a repeated one, which the strict reader decides.
template <std::size_t N>
std::optional<std::size_t> first_sighting(const std::array<std::string_view, N>& members, std::string_view name,
                                          std::uint32_t& seen) {
  const auto known = std::find(members.begin(), members.end(), name);
  if (known == members.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(known - members.begin());
  if ((seen & (1u << index)) != 0) return std::nullopt;
  seen |= 1u << index;
  return index;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Every method answers false when the strict reader must decide; the reader is then done.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : text_(text) {}

  std::optional<KeyStoreFile> read_file() {
    KeyStoreFile file;
    bool version_seen = false;
    bool keys_seen = false;
    const bool read = read_object([&](const std::string& name) {
      if (name == "version" && !version_seen) return version_seen = read_version(file.version);
      if (name == "keys" && !keys_seen) return keys_seen = read_records(file.keys);
      return false;
    });
    skip_space();
    if (!read || !version_seen || !keys_seen || at_ != text_.size()) return std::nullopt;
    return file;
  }

  std::optional<BackupPayload> read_payload() {
    BackupPayload payload;
    std::uint32_t seen = 0;
    const bool read = read_object([&](const std::string& name) {
      const std::optional<std::size_t> index = first_sighting(kPayloadMembers, name, seen);
      return index && read_payload_member(payload, *index);
    });
    skip_space();
    if (!read || (seen & kRequiredPayloadMembers) != kRequiredPayloadMembers || at_ != text_.size()) {
      return std::nullopt;
    }
    return payload;
  }

 private:
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  // After white space, the character `c`, which is taken.
  bool take(char c) {
    skip_space();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool next_is(char c) {
    skip_space();
    return at_ < text_.size() && text_[at_] == c;
  }

  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // An object whose every member `read_member` reads, given the member's name.
  template <class ReadMember>
  bool read_object(ReadMember read_member) {
    if (!take('{')) return false;
    if (next_is('}')) return take('}');
    std::string name;
    do {
      skip_space();
      if (!read_string(name) || !take(':') || !read_member(name)) return false;
    } while (take(','));
    return take('}');
  }

  // A list whose every element `read_element` reads.
  template <class ReadElement>
  bool read_list(ReadElement read_element) {
    if (!take('[')) return false;
    if (next_is(']')) return take(']');
    do {
      skip_space();
      if (!read_element()) return false;
    } while (take(','));
    return take(']');
  }

  bool read_escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return read_unicode_escape(out);
    }
    return false;
  }

  bool read_code_unit(std::uint32_t& unit) {
    if (at_ + 4 > text_.size()) return false;
    unit = 0;
    for (int digit = 0; digit < 4; ++digit) {
      const int value = hex_digit(text_[at_++]);
      if (value < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(value);
    }
    return true;
  }

  // After "\u": one code unit, or a surrogate pair written as two escapes.
  bool read_unicode_escape(std::string& out) {
    std::uint32_t unit = 0;
    if (!read_code_unit(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take_word("\\u") || !read_code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, unit);
    return true;
  }

  // At a quotation mark: the string, unescaped; one that is not UTF-8 is the strict reader's.
  bool read_string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    out.clear();
    std::size_t plain_from = at_;
    bool beyond_ascii = false;
    while (at_ < text_.size()) {
      while (at_ + 8 <= text_.size() && !has_byte_to_escape(text_.data() + at_)) {
        beyond_ascii |= has_byte_beyond_ascii(text_.data() + at_);
        at_ += 8;
      }
      if (at_ == text_.size()) break;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out.append(text_.substr(plain_from, at_ - plain_from));
        ++at_;
        return !beyond_ascii || qvd::is_valid_utf8(out);
      }
      if (c < 0x20) return false;
      beyond_ascii |= c >= 0x80;
      if (c == '\\') {
        out.append(text_.substr(plain_from, at_ - plain_from));
        ++at_;
        if (!read_escape(out)) return false;
        plain_from = at_;
      } else {
        ++at_;
      }
    }
    return false;
  }

  bool read_version(std::uint32_t& version) {
    skip_space();
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || value > UINT32_MAX || (*begin == '0' && stop - begin > 1)) return false;
    if (stop < end && (*stop == '.' || *stop == 'e' || *stop == 'E')) return false;
    at_ += static_cast<std::size_t>(stop - begin);
    version = static_cast<std::uint32_t>(value);
    return true;
  }

  bool read_records(std::vector<RegisteredKeyRecord>& records) {
    // A record as the program writes it takes at least about 400 bytes of the text (its member
    // names, layout, id and time stamps), so this makes room for every record at once: moving
    // thousands of records while the list grows costs more than room left unused.
    records.reserve(text_.size() / 400);
    return read_list([&] {
      records.emplace_back();
      return read_record(records.back());
    });
  }

  std::string* text_member(RegisteredKeyRecord& record, std::size_t index) {
    std::string* const texts[] = {
        &record.id,           &record.credential_id, &record.protocol,      &record.rp_id,
        &record.nickname,     &record.color_tag,     &record.memo,          nullptr,
        &record.product_name, &record.aaguid,        &record.registered_at, &record.last_connected_at};
    return index < std::size(texts) ? texts[index] : nullptr;
  }

  bool read_record_member(RegisteredKeyRecord& record, std::size_t index) {
    skip_space();
    if (std::string* text = text_member(record, index)) return read_string(*text);
    if (kRecordMembers[index] == "tags") {
      return read_list([&] {
        record.tags.emplace_back();
        return read_string(record.tags.back());
      });
    }
    if (kRecordMembers[index] == "updatedAt") {
      if (take_word("null")) return true;
      record.updated_at.emplace();
      return read_string(*record.updated_at);
    }
    return read_object([&](const std::string& id) {
      skip_space();
      nlohmann::json value;
      if (!read_scalar(value)) return false;
      record.custom_fields.insert_or_assign(id, std::move(value));
      return true;
    });
  }

  bool read_record(RegisteredKeyRecord& record) {
    std::uint32_t seen = 0;
    const bool read = read_object([&](const std::string& name) {
      const std::optional<std::size_t> index = first_sighting(kRecordMembers, name, seen);
      return index && read_record_member(record, *index);
    });
    return read && (seen & kRequiredMembers) == kRequiredMembers;
  }

  // A JSON number's extent, by the grammar; false when there is none.
  bool number_extent(std::size_t& end, bool& is_integer) const {
    std::size_t at = at_;
    const auto digits_from = [&](std::size_t from) {
      while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') ++at;
      return at - from;
    };
    if (at < text_.size() && text_[at] == '-') ++at;
    if (at < text_.size() && text_[at] == '0') {
      ++at;
    } else if (digits_from(at) == 0) {
      return false;
    }
    is_integer = true;
    if (at < text_.size() && text_[at] == '.') {
      is_integer = false;
      if (digits_from(++at) == 0) return false;
    }
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
      is_integer = false;
      ++at;
      if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
      if (digits_from(at) == 0) return false;
    }
    end = at;
    return true;
  }

  // An integer as a signed or unsigned 64-bit value, any other number as a double, as the strict
  // reader holds them; an integer beyond 64 bits or a value beyond a double's range is left to it.
  bool read_number(nlohmann::json& value) {
    std::size_t end = 0;
    bool is_integer = false;
    if (!number_extent(end, is_integer)) return false;
    const char* begin = text_.data() + at_;
    const char* stop = text_.data() + end;
    std::from_chars_result read{};
    if (is_integer && *begin == '-') {
      std::int64_t number = 0;
      read = std::from_chars(begin, stop, number);
      value = number;
    } else if (is_integer) {
      std::uint64_t number = 0;
      read = std::from_chars(begin, stop, number);
      value = number;
    } else {
      double number = 0;
      read = std::from_chars(begin, stop, number);
      if (!std::isfinite(number)) return false;
      value = number;
    }
    if (read.ec != std::errc() || read.ptr != stop) return false;
    at_ = end;
    return true;
  }

  bool read_scalar(nlohmann::json& value) {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        value = std::move(text);
        return true;
      }
      case 't':
        value = true;
        return take_word("true");
      case 'f':
        value = false;
        return take_word("false");
      case 'n':
        value = nullptr;
        return take_word("null");
    }
    return read_number(value);
  }

  // Public among the private members: it reads with them.
 public:
  std::optional<BackupEnvelope> read_envelope() {
    BackupEnvelope envelope;
    std::uint32_t seen = 0;
    const bool read = read_object([&](const std::string& name) {
      if (!first_sighting(kEnvelopeMembers, name, seen)) return false;
      skip_space();
      if (name == "version") return read_version(envelope.version);
      if (name == "encryption") return read_encryption(envelope.encryption);
      return read_string(name == "format" ? envelope.format : name == "createdAt" ? envelope.created_at : envelope.payload);
    });
    skip_space();
    if (!read || seen != (1u << kEnvelopeMembers.size()) - 1 || at_ != text_.size()) return std::nullopt;
    return envelope;
  }

 private:
  // Every member of `encryption` is a text; the three optional ones may be null.
  bool read_encryption(BackupEncryptionInfo& info) {
    std::uint32_t seen = 0;
    const bool read = read_object([&](const std::string& name) {
      if (!first_sighting(kEncryptionMembers, name, seen)) return false;
      skip_space();
      if (name == "method") return read_string(info.method);
      if (name == "salt") return read_string(info.salt);
      if (name == "nonce") return read_string(info.nonce);
      std::optional<std::string>& member =
          name == "credentialId" ? info.credential_id : name == "productName" ? info.product_name : info.aaguid;
      if (take_word("null")) return true;
      return read_string(member.emplace());
    });
    return read && (seen & 0b111) == 0b111;
  }

  bool read_payload_member(BackupPayload& payload, std::size_t index) {
    skip_space();
    switch (index) {
      case 0: return read_version(payload.version);
      case 1: return read_string(payload.exported_at);
      case 2: return read_records(payload.keys);
      case 3:
        return read_object([&](const std::string& id) {
          skip_space();
          std::string name;
          if (!read_string(name)) return false;
          payload.fingerprint_names.insert_or_assign(id, std::move(name));
          return true;
        });
    }
    return read_template(payload.ledger_template);
  }

  // A template is small: its text is handed to the template's own reader.
  bool read_template(std::optional<LedgerTemplate>& ledger_template) {
    if (take_word("null")) return true;
    const std::size_t from = at_;
    if (!skip_value(0)) return false;
    auto read = read_ledger_template_json(text_.substr(from, at_ - from));
    if (!read) return false;
    ledger_template = std::move(*read);
    return true;
  }

  // Any value, not kept; nesting beyond what a template holds is left to the strict reader,
  // whose depth limit counts from the payload's root.
  bool skip_value(int depth) {
    constexpr int kMaxSkippedDepth = 16;
    skip_space();
    if (at_ >= text_.size() || depth > kMaxSkippedDepth) return false;
    switch (text_[at_]) {
      case '"': {
        std::string ignored;
        return read_string(ignored);
      }
      case '{': return read_object([&](const std::string&) { return skip_value(depth + 1); });
      case '[': return read_list([&] { return skip_value(depth + 1); });
    }
    nlohmann::json ignored;
    return read_scalar(ignored);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<KeyStoreFile> read_key_store_quickly(std::string_view text) { return QuickReader(text).read_file(); }

std::optional<BackupPayload> read_backup_payload_quickly(std::string_view text) {
  return QuickReader(text).read_payload();
}

std::optional<BackupEnvelope> read_backup_envelope_quickly(std::string_view text) {
  return QuickReader(text).read_envelope();
}

}  // namespace zo::ledger
