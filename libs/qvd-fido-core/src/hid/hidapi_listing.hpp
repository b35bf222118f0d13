#pragma once
// What hidapi lists, as the HID layer hands it on: the platform's strings made UTF-8. Apart from
// the calls into hidapi, so tests and fuzzers reach it with lists of their own.

#include <hidapi/hidapi.h>

#include <string>
#include <vector>

#include "qvd/hid.hpp"

namespace qvd {

// A hidapi string (UTF-32 code points on Linux) as valid UTF-8; null is the empty text. Code
// points past U+10FFFF are left out, surrogates become U+FFFD.
std::string narrow(const wchar_t* text);

// The devices of a hidapi enumeration list, in its order; a null list is no devices.
std::vector<HidDeviceInfo> listed_devices(const hid_device_info* list);

}  // namespace qvd
