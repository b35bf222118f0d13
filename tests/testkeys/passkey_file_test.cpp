// A key program started with --passkeys holds those passkeys: the device core lists them as the
// key stores them. A passkey file it cannot read ends it with the usage text.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "qvd/clock.hpp"
#include "qvd/service.hpp"
#include "testkeys/key_folder.hpp"

namespace zo::testing {
namespace {

constexpr int kUsageStatus = 2;

std::string written_file(const TempFolder& folder, const std::string& text) {
  const std::filesystem::path file = folder.path() / "passkeys.json";
  std::ofstream(file) << text;
  return file.string();
}

TEST(KeyProgramPasskeys, TheKeyStartsWithThePasskeysOfTheFile) {
  TempFolder files;
  const std::string file = written_file(files, R"([
    {"rpId": "github.com", "rpName": "GitHub", "userName": "octocat", "userDisplayName": "The Octocat"},
    {"rpId": "github.com", "rpName": "GitHub", "userName": "hubot"},
    {"rpId": "login.example.org"}
  ])");
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("k", "ctap21", {"--passkeys", file}));
  qvd::DeviceService service(folder.backend(), qvd::system_clock());
  ASSERT_TRUE(service.handle_request(qvd::SetPin{.pin = qvd::SecretText("1234")}, qvd::discarding_sink()).ok());

  auto listed = service.handle_request(qvd::ListPasskeys{.pin = qvd::SecretText("1234")}, qvd::discarding_sink());
  ASSERT_TRUE(listed.ok()) << listed.error();
  std::vector<std::string> seen;
  for (const auto& entry : *listed) {
    seen.push_back(entry.at("rpId").get<std::string>() + "|" + entry.at("rpName").get<std::string>() + "|" +
                   entry.at("userName").get<std::string>() + "|" + entry.at("userDisplayName").get<std::string>());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"github.com|GitHub|hubot|", "github.com|GitHub|octocat|The Octocat",
                                            "login.example.org|||"}));
}

struct BadPasskeyFile {
  const char* what;
  const char* text;  // null: no file at all
  const char* complaint;
};

const BadPasskeyFile kBadPasskeyFiles[] = {
    {"no file", nullptr, "--passkeys: cannot read"},
    {"not JSON", "[{", "is not a JSON array"},
    {"an object", R"({"rpId": "a.example"})", "is not a JSON array"},
    {"an entry that is no object", R"(["a.example"])", "passkey 1 is not an object"},
    {"an entry without rpId", R"([{"rpId": "a.example"}, {"userName": "x"}])", "passkey 2 has no rpId text"},
};

TEST(KeyProgramPasskeys, RefusesAPasskeyFileItCannotRead) {
  for (const BadPasskeyFile& bad : kBadPasskeyFiles) {
    SCOPED_TRACE(bad.what);
    TempFolder files;
    TempFolder keys;
    const std::string file = bad.text ? written_file(files, bad.text) : (files.path() / "missing.json").string();
    KeyProcess key({"--dir", keys.path().string(), "--name", "k", "--passkeys", file});
    EXPECT_FALSE(key.ready());
    const ProgramExit exit = key.wait();
    EXPECT_EQ(exit.status, kUsageStatus);
    EXPECT_NE(exit.output.find(bad.complaint), std::string::npos) << exit.output;
    EXPECT_TRUE(std::filesystem::is_empty(keys.path()));
  }
}

}  // namespace
}  // namespace zo::testing
