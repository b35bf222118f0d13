#include "ledger/key_store_quick_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ledger/backup_envelope.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/quick_json_scanner.hpp"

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

// Every method answers false when the strict reader must decide; the reader is then done.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : json_(text) {}

  std::optional<KeyStoreFile> read_file() {
    KeyStoreFile file;
    bool version_seen = false;
    bool keys_seen = false;
    const bool read = json_.read_object([&](const std::string& name) {
      if (name == "version" && !version_seen) return version_seen = json_.read_uint32(file.version);
      if (name == "keys" && !keys_seen) return keys_seen = read_records(file.keys);
      return false;
    });
    if (!read || !version_seen || !keys_seen || !json_.at_end()) return std::nullopt;
    return file;
  }

  std::optional<BackupPayload> read_payload() {
    BackupPayload payload;
    std::uint32_t seen = 0;
    const bool read = json_.read_object([&](const std::string& name) {
      const std::optional<std::size_t> index = first_sighting(kPayloadMembers, name, seen);
      return index && read_payload_member(payload, *index);
    });
    if (!read || (seen & kRequiredPayloadMembers) != kRequiredPayloadMembers || !json_.at_end()) return std::nullopt;
    return payload;
  }

  std::optional<BackupEnvelope> read_envelope() {
    BackupEnvelope envelope;
    std::uint32_t seen = 0;
    const bool read = json_.read_object([&](const std::string& name) {
      if (!first_sighting(kEnvelopeMembers, name, seen)) return false;
      if (name == "version") return json_.read_uint32(envelope.version);
      if (name == "encryption") return read_encryption(envelope.encryption);
      return json_.read_string(name == "format"      ? envelope.format
                               : name == "createdAt" ? envelope.created_at
                                                     : envelope.payload);
    });
    if (!read || seen != (1u << kEnvelopeMembers.size()) - 1 || !json_.at_end()) return std::nullopt;
    return envelope;
  }

 private:
  bool read_records(std::vector<RegisteredKeyRecord>& records) {
    // A record as the program writes it takes at least about 400 bytes of the text (its member
    // names, layout, id and time stamps), so this makes room for every record at once: moving
    // thousands of records while the list grows costs more than room left unused.
    records.reserve(json_.text_size() / 400);
    return json_.read_list([&] {
      records.emplace_back();
      return read_record(records.back());
    });
  }

  bool read_record(RegisteredKeyRecord& record) {
    std::uint32_t seen = 0;
    const bool read = json_.read_object([&](const std::string& name) {
      const std::optional<std::size_t> index = first_sighting(kRecordMembers, name, seen);
      return index && read_record_member(record, *index);
    });
    return read && (seen & kRequiredMembers) == kRequiredMembers;
  }

  static std::string* text_member(RegisteredKeyRecord& record, std::size_t index) {
    std::string* const texts[] = {
        &record.id,           &record.credential_id, &record.protocol,      &record.rp_id,
        &record.nickname,     &record.color_tag,     &record.memo,          nullptr,
        &record.product_name, &record.aaguid,        &record.registered_at, &record.last_connected_at};
    return index < std::size(texts) ? texts[index] : nullptr;
  }

  bool read_record_member(RegisteredKeyRecord& record, std::size_t index) {
    if (std::string* text = text_member(record, index)) return json_.read_string(*text);
    if (kRecordMembers[index] == "tags") {
      return json_.read_list([&] {
        record.tags.emplace_back();
        return json_.read_string(record.tags.back());
      });
    }
    if (kRecordMembers[index] == "updatedAt") {
      if (json_.take_word("null")) return true;
      record.updated_at.emplace();
      return json_.read_string(*record.updated_at);
    }
    return json_.read_object([&](const std::string& id) {
      nlohmann::json value;
      if (!json_.read_scalar(value)) return false;
      record.custom_fields.insert_or_assign(id, std::move(value));
      return true;
    });
  }

  // Every member of `encryption` is a text; the three optional ones may be null.
  bool read_encryption(BackupEncryptionInfo& info) {
    std::uint32_t seen = 0;
    const bool read = json_.read_object([&](const std::string& name) {
      if (!first_sighting(kEncryptionMembers, name, seen)) return false;
      if (name == "method") return json_.read_string(info.method);
      if (name == "salt") return json_.read_string(info.salt);
      if (name == "nonce") return json_.read_string(info.nonce);
      std::optional<std::string>& member =
          name == "credentialId" ? info.credential_id : name == "productName" ? info.product_name : info.aaguid;
      if (json_.take_word("null")) return true;
      return json_.read_string(member.emplace());
    });
    return read && (seen & 0b111) == 0b111;
  }

  bool read_payload_member(BackupPayload& payload, std::size_t index) {
    switch (index) {
      case 0: return json_.read_uint32(payload.version);
      case 1: return json_.read_string(payload.exported_at);
      case 2: return read_records(payload.keys);
      case 3:
        return json_.read_object([&](const std::string& id) {
          std::string name;
          if (!json_.read_string(name)) return false;
          payload.fingerprint_names.insert_or_assign(id, std::move(name));
          return true;
        });
    }
    return read_template(payload.ledger_template);
  }

  // A template is small: its text is handed to the template's own reader. Nesting beyond what a
  // template holds is left to the strict reader, whose depth limit counts from the payload's root.
  bool read_template(std::optional<LedgerTemplate>& ledger_template) {
    constexpr int kMaxTemplateDepth = 16;
    if (json_.take_word("null")) return true;
    const std::size_t from = json_.position();
    if (!json_.skip_value(kMaxTemplateDepth)) return false;
    auto read = read_ledger_template_json(json_.text_since(from));
    if (!read) return false;
    ledger_template = std::move(*read);
    return true;
  }

  QuickJsonScanner json_;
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
