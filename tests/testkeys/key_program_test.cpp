// The key program's command line: mistakes end it at once with the usage text and leave nothing
// in the folder.

#include <gtest/gtest.h>

#include "testkeys/key_process.hpp"

namespace zo::testing {
namespace {

constexpr int kUsageStatus = 2;

struct BadCommandLine {
  const char* what;
  std::vector<std::string> arguments;  // after --dir FOLDER
  const char* complaint;
};

const BadCommandLine kBadCommandLines[] = {
    {"no name", {"--preset", "ctap21"}, "--name is required"},
    {"an unknown preset", {"--name", "k", "--preset", "ctap22"}, "unknown preset ctap22"},
    {"a name leaving the folder", {"--name", "../k"}, "--name takes"},
    {"a hidden name", {"--name", ".k"}, "--name takes"},
    {"a vendor id too large", {"--name", "k", "--vid", "0x10000"}, "--vid takes a hexadecimal number"},
    {"a product id that is not hexadecimal", {"--name", "k", "--pid", "12g4"}, "--pid takes a hexadecimal number"},
    {"an option given twice", {"--name", "k", "--name", "j"}, "--name is given twice"},
    {"an option without its value", {"--name", "k", "--serial"}, "--serial needs a value"},
    {"an unknown option", {"--name", "k", "--colour", "red"}, "unknown option --colour"},
    {"an unknown sensor", {"--name", "k", "--bio", "0x09"}, "--bio takes standard, preview or both"},
};

TEST(KeyProgram, RefusesABadCommandLineAndPlugsNothing) {
  for (const BadCommandLine& bad : kBadCommandLines) {
    SCOPED_TRACE(bad.what);
    TempFolder folder;
    std::vector<std::string> arguments{"--dir", folder.path().string()};
    arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
    KeyProcess key(arguments);
    EXPECT_FALSE(key.ready());
    const ProgramExit exit = key.wait();
    EXPECT_EQ(exit.status, kUsageStatus);
    EXPECT_NE(exit.output.find(bad.complaint), std::string::npos) << exit.output;
    EXPECT_NE(exit.output.find("usage: zevrin-softkey"), std::string::npos) << exit.output;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
}

TEST(KeyProgram, RefusesASocketPathTooLongForTheSocketAddress) {
  TempFolder folder;
  const std::filesystem::path deep = folder.path() / std::string(120, 'd');
  KeyProcess key({"--dir", deep.string(), "--name", "k"});
  EXPECT_FALSE(key.ready());
  const ProgramExit exit = key.wait();
  EXPECT_NE(exit.status, 0);
  EXPECT_NE(exit.output.find("socket path too long"), std::string::npos) << exit.output;
  EXPECT_FALSE(std::filesystem::exists(deep / "k.json"));
}

}  // namespace
}  // namespace zo::testing
