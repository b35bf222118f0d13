#include "platform/save_dialog_options.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zo::platform {
namespace {

using Json = nlohmann::ordered_json;

qvd::Result<SaveDialogOptions> parse_save_dialog_options(const Json& args) {
  pipeline::CommandArgs read("plugin:dialog|save", args, pipeline::RejectionForm::expected);
  return read_save_dialog_options(read);
}

TEST(SaveDialogOptions, ReadsTitlePathAndFilters) {
  const Json args = {
      {"title", "Save the backup"},
      {"defaultPath", "/home/user/backup.zevrin"},
      {"filters", Json::array({{{"name", "Zevrin Backup (*.zevrin)"}, {"extensions", Json::array({"zevrin", "json"})}},
                               {{"name", "All"}, {"extensions", Json::array()}}})},
  };
  const qvd::Result<SaveDialogOptions> options = parse_save_dialog_options(args);
  ASSERT_TRUE(options.ok()) << options.error();
  EXPECT_EQ(options->title, "Save the backup");
  EXPECT_EQ(options->default_path, "/home/user/backup.zevrin");
  ASSERT_EQ(options->filters.size(), 2u);
  EXPECT_EQ(options->filters[0].name, "Zevrin Backup (*.zevrin)");
  EXPECT_EQ(options->filters[0].extensions, (std::vector<std::string>{"zevrin", "json"}));
  EXPECT_TRUE(options->filters[1].extensions.empty());
}

TEST(SaveDialogOptions, EverythingIsOptional) {
  for (const Json& args : {Json::object(), Json{{"title", nullptr}, {"defaultPath", nullptr}, {"filters", nullptr}}}) {
    const qvd::Result<SaveDialogOptions> options = parse_save_dialog_options(args);
    ASSERT_TRUE(options.ok()) << args.dump();
    EXPECT_FALSE(options->title.has_value());
    EXPECT_FALSE(options->default_path.has_value());
    EXPECT_TRUE(options->filters.empty());
  }
}

struct InvalidCase {
  Json args;
  std::string_view error;
};

TEST(SaveDialogOptions, RefusesWrongShapesNamingTheArgument) {
  constexpr std::string_view kFilterShape =
      "invalid args `filters` for command `plugin:dialog|save`: expected a list of {name: string, extensions: string[]}";
  const InvalidCase kCases[] = {
      {{{"title", 1}}, "invalid args `title` for command `plugin:dialog|save`: expected a string"},
      {{{"defaultPath", Json::array()}}, "invalid args `defaultPath` for command `plugin:dialog|save`: expected a string"},
      {{{"filters", "csv"}}, kFilterShape},
      {{{"filters", Json::array({"csv"})}}, kFilterShape},
      {{{"filters", Json::array({{{"extensions", Json::array({"csv"})}}})}}, kFilterShape},
      {{{"filters", Json::array({{{"name", "CSV"}}})}}, kFilterShape},
      {{{"filters", Json::array({{{"name", "CSV"}, {"extensions", "csv"}}})}}, kFilterShape},
      {{{"filters", Json::array({{{"name", "CSV"}, {"extensions", Json::array({1})}}})}}, kFilterShape},
      {Json::array(), "invalid args `args` for command `plugin:dialog|save`: expected an object"},
  };
  for (const InvalidCase& c : kCases) {
    const qvd::Result<SaveDialogOptions> options = parse_save_dialog_options(c.args);
    ASSERT_FALSE(options.ok()) << c.args.dump();
    EXPECT_EQ(options.error(), c.error) << c.args.dump();
  }
}

struct StartCase {
  std::string default_path;
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};

TEST(SaveDialogOptions, SplitsTheDefaultPathIntoFolderAndName) {
  const StartCase kCases[] = {
      {"certificate-2025-01-31.pdf", std::nullopt, "certificate-2025-01-31.pdf"},
      {"/home/user/Documents/backup.zevrin", "/home/user/Documents", "backup.zevrin"},
      {"/home/user/Documents/", "/home/user/Documents", std::nullopt},
      {"/backup.zevrin", "/", "backup.zevrin"},
      // A relative folder means nothing to the dialog; the name still helps.
      {"exports/qvd.csv", std::nullopt, "qvd.csv"},
      {"", std::nullopt, std::nullopt},
  };
  for (const StartCase& c : kCases) {
    const DialogStart start = dialog_start(c.default_path);
    EXPECT_EQ(start.folder, c.folder) << c.default_path;
    EXPECT_EQ(start.file_name, c.file_name) << c.default_path;
  }
}

TEST(SaveDialogOptions, ExtensionPatternsMatchAnyLetterCase) {
  EXPECT_EQ(extension_pattern("csv"), "*.[cC][sS][vV]");
  EXPECT_EQ(extension_pattern("PDF"), "*.[pP][dD][fF]");
  EXPECT_EQ(extension_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("*"), "*");
}

}  // namespace
}  // namespace zo::platform
