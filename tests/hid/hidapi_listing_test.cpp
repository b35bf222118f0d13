// hidapi's device list as the HID layer hands it on, from lists built here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hid/hidapi_listing.hpp"

namespace {

struct NarrowCase {
  std::vector<wchar_t> wide;  // without the terminating NUL
  std::string utf8;
};

TEST(HidapiListing, WideStringsBecomeUtf8WhateverTheyHold) {
  const NarrowCase kCases[] = {
      {{L'K', L'e', L'y'}, "Key"},
      {{0xE9, 0x20AC, 0x1F511}, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x91"},  // é € 🔑
      {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF},
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      // A surrogate is no character: each of its three bytes becomes U+FFFD.
      {{L'a', 0xD800, L'b'}, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      // Values past U+10FFFF, negative ones among them, are left out.
      {{L'a', 0x110000, static_cast<wchar_t>(-1), L'b'}, "ab"},
      {{}, ""},
  };
  for (const NarrowCase& c : kCases) {
    std::vector<wchar_t> text = c.wide;
    text.push_back(L'\0');
    EXPECT_EQ(qvd::narrow(text.data()), c.utf8);
  }
  EXPECT_EQ(qvd::narrow(nullptr), "");
}

TEST(HidapiListing, ListsEveryDeviceInOrderWithMissingStringsEmpty) {
  std::wstring product = L"Key";
  std::wstring serial = L"0042";
  std::string path = "/dev/hidraw3";
  hid_device_info second{};
  second.usage_page = 0x01;
  hid_device_info first{};
  first.path = path.data();
  first.vendor_id = 0x1050;
  first.product_id = 0x0407;
  first.product_string = product.data();
  first.serial_number = serial.data();
  first.usage_page = qvd::kFidoUsagePage;
  first.usage = 0x01;
  first.next = &second;

  const std::vector<qvd::HidDeviceInfo> devices = qvd::listed_devices(&first);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].path, "/dev/hidraw3");
  EXPECT_EQ(devices[0].vendor_id, 0x1050);
  EXPECT_EQ(devices[0].product_id, 0x0407);
  EXPECT_EQ(devices[0].product, "Key");
  EXPECT_EQ(devices[0].serial, "0042");
  EXPECT_EQ(devices[0].usage_page, qvd::kFidoUsagePage);
  EXPECT_EQ(devices[0].usage, 0x01);
  EXPECT_EQ(devices[1].path, "");
  EXPECT_EQ(devices[1].product, "");
  EXPECT_EQ(devices[1].usage_page, 0x01);
  EXPECT_TRUE(qvd::listed_devices(nullptr).empty());
}

}  // namespace
