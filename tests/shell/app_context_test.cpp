#include "platform/gtk/app_context.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/app_folders.hpp"
#include "platform/command_line.hpp"

namespace zo::platform {
namespace {

// A PNG made the way any image tool would: width x height, one colour, with alpha.
std::vector<std::uint8_t> png_image(int width, int height, bool alpha) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x11223380);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

const AssetTable kNoAssets{};

TEST(AppContext, DescribesTheApplicationAndItsWindow) {
  const AppContext context = build_app_context(kNoAssets, png_image(256, 256, true));
  EXPECT_EQ(context.product_name, "Zevrin Ostrel");
  EXPECT_EQ(context.version, "1.0.0");
  EXPECT_FALSE(context.identifier.empty());
  EXPECT_EQ(context.assets, &kNoAssets);

  const WindowConfig& window = context.main_window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Zevrin Ostrel");
  EXPECT_EQ(window.address, "zevrin://app/index.html");
  EXPECT_EQ(window.width, 1200);
  EXPECT_EQ(window.height, 680);
  EXPECT_EQ(window.min_width, 800);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_TRUE(window.centred);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.decorations);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_TRUE(window.file_drop);
}

TEST(AppContext, DecodesTheWindowIconToRgba) {
  for (const bool alpha : {true, false}) {
    const AppContext context = build_app_context(kNoAssets, png_image(256, 128, alpha));
    ASSERT_TRUE(context.window_icon.has_value());
    EXPECT_EQ(context.window_icon->width, 256);
    EXPECT_EQ(context.window_icon->height, 128);
    ASSERT_EQ(context.window_icon->pixels.size(), 256u * 128u * 4u);
    EXPECT_EQ(context.window_icon->pixels[0], 0x11);
    EXPECT_EQ(context.window_icon->pixels[1], 0x22);
    EXPECT_EQ(context.window_icon->pixels[2], 0x33);
    EXPECT_EQ(context.window_icon->pixels[3], alpha ? 0x80 : 0xFF);
  }
}

TEST(AppContext, AnIconThatDoesNotDecodeLeavesTheWindowWithout) {
  std::vector<std::uint8_t> truncated = png_image(64, 64, true);
  truncated.resize(20);  // the signature and part of the header
  const std::vector<std::uint8_t> not_an_image{'n', 'o', 't', ' ', 'p', 'n', 'g'};
  for (const std::vector<std::uint8_t>& icon : {truncated, not_an_image, std::vector<std::uint8_t>{}}) {
    const AppContext context = build_app_context(kNoAssets, icon);
    EXPECT_FALSE(context.window_icon.has_value()) << icon.size() << " bytes";
    EXPECT_EQ(context.main_window.title, "Zevrin Ostrel");
  }
}

TEST(AppContext, FoldersAreNamedByTheIdentifier) {
  const AppFolders folders = app_folders("com.example.test");
  EXPECT_EQ(folders.data.filename(), "com.example.test");
  EXPECT_EQ(folders.config.filename(), "com.example.test");
  EXPECT_EQ(folders.cache.filename(), "com.example.test");
  EXPECT_EQ(folders.log, folders.data / "logs");
  EXPECT_EQ(web_storage_folder(folders).parent_path(), folders.data);
  EXPECT_NE(folders.data, folders.config);
}

TEST(CommandLine, AutomationIsOnlyOnWhenAskedFor) {
  const char* none[] = {"zevrin-ostrel"};
  const char* automation[] = {"zevrin-ostrel", "--automation"};
  const char* others[] = {"zevrin-ostrel", "--verbose", "automation", "--automation=1"};
  EXPECT_FALSE(parse_command_line(1, none).automation);
  EXPECT_TRUE(parse_command_line(2, automation).automation);
  EXPECT_FALSE(parse_command_line(4, others).automation);
}

}  // namespace
}  // namespace zo::platform
