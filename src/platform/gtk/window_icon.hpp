#pragma once
// The window's icon, decoded from the PNG embedded in the program.

#include <cstdint>
#include <span>
#include <vector>

#include "qvd/result.hpp"

namespace zo::platform {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows of width * 4 bytes, R G B A, top row first
};

// Decodes PNG (or any image format the system's image loaders read) into RGBA.
qvd::Result<RgbaImage> decode_icon(std::span<const std::uint8_t> encoded);

}  // namespace zo::platform
