#pragma once
// A fuzzer's input read front to back as numbers and byte strings; once it runs out, numbers
// are zero and byte strings empty, so every input describes a whole case.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : input_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return input_.empty(); }

  // The next `count` bytes (at most four) as a big-endian number.
  std::uint32_t number(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      const std::string_view next = bytes(1);
      value = (value << 8) | (next.empty() ? 0u : static_cast<std::uint8_t>(next.front()));
    }
    return value;
  }

  // Up to `count` bytes, fewer when the input runs out.
  std::string_view bytes(std::size_t count) {
    const std::string_view taken = input_.substr(0, count);
    input_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view input_;
};

}  // namespace fuzz
