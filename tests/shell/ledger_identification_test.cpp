// identify_connected_key and identify_connected_key_silent on software keys: a key is told by the
// anchor it recognises, with a touch or, for a U2F-only key, silently; only lastConnectedAt
// changes; an edit made during the touch survives and a record deleted during it is not brought
// back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger_fixture.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using softkey::KeyConfig;

// Tests register a key through the real command first, so the anchor they look for is one the
// software key actually holds.
class Identification : public LedgerCommandTest {
 protected:
  // Registers the plugged key (with its PIN "1234" when it has one) after `before`; its record.
  Json register_key(softkey::SoftKey& key, std::vector<RegisteredKeyRecord> before = {}) {
    // These records come first in the ledger and the new one follows them: with one record before
    // it, the key's own is stored()[1].
    store(before);
    // The touch is given ahead of the command, because the command runs to its end before control
    // returns here.
    key.touch();
    Json args = {
        {"nickname", "Mine"}, {"colorTag", "#10B981"}, {"memo", ""}, {"tags", Json::array()}, {"allowTouchOnly", true}};
    if (key.config().pin) args["pin"] = *key.config().pin;
    const Json record = answer("register_key", args)["record"];
    // Empties the request log, so later checks see only what identification sent.
    requests();
    return record;
  }

  // Keeps the lines of the commands target and drops those of other targets, such as app_log.
  std::vector<std::string> command_lines() const {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.find("[zevrin_ostrel_lib::commands]") != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

TEST_F(Identification, AFido2KeyIsToldByItsAnchorAfterATouch) {
  auto& key = plug(KeyConfig::ctap21());
  const Json mine = register_key(key, {foreign_record("other", "0a0b")});
  key.touch();
  const Json identified = answer("identify_connected_key");
  EXPECT_EQ(identified["id"], mine["id"]);
  // The connection time moves but updatedAt stays, so being recognised does not count as an edit.
  EXPECT_NE(identified["lastConnectedAt"], mine["lastConnectedAt"]);
  EXPECT_EQ(identified["updatedAt"], mine["updatedAt"]);
  EXPECT_EQ(zo::ledger::to_json(stored()[1]), identified);
  // The probe comes first because its answer decides which kind of identification request follows.
  EXPECT_EQ(requests(), (std::vector<std::string>{"probeIsU2fOnly", "identifyKey"}));
  EXPECT_EQ(command_lines(), std::vector<std::string>{"[INFO][zevrin_ostrel_lib::commands] Identify key: matched"});
}

TEST_F(Identification, APinIsSentAsTypedAndABlankOneNotAtAll) {
  // Spaces stand around and inside the PIN, so trimming or squeezing it would give a PIN the key
  // does not have.
  auto& key = plug(KeyConfig::ctap21().with_pin(" 12 34 "));
  const Json mine = register_key(key);
  key.touch();
  EXPECT_EQ(answer("identify_connected_key", {{"pin", " 12 34 "}})["id"], mine["id"]);
  // clientPIN requests since the request number `from`.
  const auto pin_requests = [&](std::size_t from) {
    return std::count_if(key.ctap_log().begin() + static_cast<std::ptrdiff_t>(from), key.ctap_log().end(),
                         [](const auto& request) { return request.command == 0x06; });
  };
  // Shows that the counter does see PIN requests, without which the zero below would prove
  // nothing.
  EXPECT_GT(pin_requests(0), 0);
  const std::size_t before_blank = key.ctap_log().size();
  key.touch();
  // U+3000 is the ideographic space, so blank covers more than ASCII spaces. The key is still
  // identified, by touch alone.
  EXPECT_EQ(answer("identify_connected_key", {{"pin", " \u3000"}})["id"], mine["id"]);
  EXPECT_EQ(pin_requests(before_blank), 0);
}

TEST_F(Identification, AU2fKeyIsToldAfterATouchOrSilently) {
  auto& key = plug(KeyConfig::u2f_only());
  const Json mine = register_key(key, {foreign_record("fido2", "0a0b")});
  // No touch has been given since registration, so this answer can only come from the silent way.
  EXPECT_EQ(answer("identify_connected_key_silent")["id"], mine["id"]);
  EXPECT_EQ(requests(), (std::vector<std::string>{"probeIsU2fOnly", "identifyKeyU2fSilent"}));
  // The silent command writes no line of its own, even on a match.
  EXPECT_TRUE(command_lines().empty());
  key.touch();
  EXPECT_EQ(answer("identify_connected_key")["id"], mine["id"]);
  EXPECT_EQ(requests(), (std::vector<std::string>{"probeIsU2fOnly", "identifyKeyU2f"}));
}

TEST_F(Identification, NotInTheLedgerAnswersNull) {
  auto& key = plug(KeyConfig::ctap21());
  // Only the first record is of the key's kind, and that is enough for the request to be sent.
  store({foreign_record("upper", "0A0B"), foreign_record("u2f", "0102", "u2f")});
  key.touch();
  EXPECT_EQ(answer("identify_connected_key"), Json(nullptr));
  EXPECT_EQ(requests(), (std::vector<std::string>{"probeIsU2fOnly", "identifyKey"}));
  EXPECT_EQ(command_lines(),
            std::vector<std::string>{"[INFO][zevrin_ostrel_lib::commands] Identify key: not in the ledger"});
}

TEST_F(Identification, AnAnchorWrittenInUpperCaseIsSentButNeverMatches) {
  auto& key = plug(KeyConfig::ctap21());
  const Json mine = register_key(key);
  auto records = stored();
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : records[0].credential_id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  store(records);
  key.touch();
  EXPECT_EQ(answer("identify_connected_key"), Json(nullptr));
  // The hex text still means the same bytes, but without a match the record must keep its old
  // connection time.
  EXPECT_EQ(stored()[0].last_connected_at, mine["lastConnectedAt"]);
}

struct NoRequestCase {
  const char* name;
  // A function and not a finished configuration, so each test builds its own key.
  std::function<KeyConfig()> key;
  std::vector<RegisteredKeyRecord> ledger;
  std::string command;
  std::vector<std::string> requests;
};

// Identification already derives from the gtest Test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class NothingToAsk : public Identification, public ::testing::WithParamInterface<NoRequestCase> {};

TEST_P(NothingToAsk, AnswersNull) {
  const NoRequestCase& c = GetParam();
  plug(c.key());
  // For an empty ledger nothing is written, so those cases run without a keys.json.
  if (!c.ledger.empty()) store(c.ledger);
  EXPECT_EQ(answer(c.command), Json(nullptr));
  EXPECT_EQ(requests(), c.requests);
}

// gtest finds this through the argument's namespace and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const NoRequestCase& c, std::ostream* out) { *out << c.name; }

// An empty ledger ends the command before any device request. The other cases stop after the
// probe, either because no record is of the key's kind or because a FIDO2 key is asked about
// silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToAsk,
    ::testing::Values(NoRequestCase{"EmptyLedger", KeyConfig::ctap21, {}, "identify_connected_key", {}},
                      NoRequestCase{
                          "EmptyLedgerSilently", KeyConfig::u2f_only, {}, "identify_connected_key_silent", {}},
                      NoRequestCase{"NoAnchorOfTheKeysKind",
                                    KeyConfig::ctap21,
                                    {foreign_record("u2f", "0102", "u2f")},
                                    "identify_connected_key",
                                    {"probeIsU2fOnly"}},
                      NoRequestCase{"Fido2KeySilently",
                                    KeyConfig::ctap21,
                                    {foreign_record("fido2", "0102")},
                                    "identify_connected_key_silent",
                                    {"probeIsU2fOnly"}},
                      NoRequestCase{"U2fKeyWithOnlyFido2Records",
                                    KeyConfig::u2f_only,
                                    {foreign_record("fido2", "0102")},
                                    "identify_connected_key_silent",
                                    {"probeIsU2fOnly"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Identification, AnUnreadableLedgerFailsBothWithTheLoadersText) {
  std::filesystem::create_directories(root_ / "data");
  // Valid JSON of the wrong shape, so the failure is the loader's own and not a syntax error.
  zo::commands::testing::write_bytes(keys_file(), "[]");
  const std::string text = zo::ledger::load_key_store(data_folder()).error();
  EXPECT_TRUE(text.starts_with("keys.json のパースに失敗しました: ")) << text;
  // The silent command goes first, while the log is still empty, so the next check can show that
  // it logs nothing.
  EXPECT_EQ(refusal("identify_connected_key_silent"), text);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(refusal("identify_connected_key"), text);
  EXPECT_EQ(lines(), std::vector<std::string>{"[WARN][zevrin_ostrel_lib::app_log] Load key ledger failed: " + text});
  EXPECT_TRUE(requests().empty());
}

TEST_F(Identification, AnEditDuringTheTouchSurvivesAndADeletedRecordIsNotBroughtBack) {
  auto& key = plug(KeyConfig::ctap21());
  const Json mine = register_key(key);
  // The ledger has already been read for its anchors when this runs, so the edit makes that first
  // reading out of date.
  before_request("identifyKey", [&] {
    answer(
        "update_key_memo",
        {{"id", mine["id"]}, {"nickname", "Renamed"}, {"colorTag", "#EF4444"}, {"memo", ""}, {"tags", Json::array()}});
  });
  key.touch();
  const Json identified = answer("identify_connected_key");
  // The new nickname shows that the connection time was put on the current record and not on the
  // one read before the touch.
  EXPECT_EQ(identified["nickname"], "Renamed");
  EXPECT_EQ(zo::ledger::to_json(stored()[0]), identified);

  // A hook is used up when it runs, so the second identification needs its own.
  before_request("identifyKey", [&] { EXPECT_EQ(answer("delete_registered_key", {{"id", mine["id"]}}), true); });
  key.touch();
  EXPECT_EQ(answer("identify_connected_key"), Json(nullptr));
  EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace pipeline_test
