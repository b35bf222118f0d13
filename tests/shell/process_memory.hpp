#pragma once
// Searches this process's own writable memory (heap, thread stacks, anonymous and data
// mappings) for pieces of a secret, through /proc/self/maps and /proc/self/mem.
//
// A freed buffer keeps what it held until the allocator hands it out again, so the search
// allocates everything it needs when it is made, before the work it checks, and nothing while
// it reads: it would otherwise overwrite the very leftovers it looks for. The secret is kept
// masked, so that the search itself never holds it in memory.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pipeline_test {

inline constexpr std::uint8_t kSecretMask = 0x5A;

// A secret stored with every byte XORed with kSecretMask; no byte repeats, so that each byte of
// memory can be one byte of the secret at one place only.
class MaskedSecret {
 public:
  // `length` distinct letters and digits in an order drawn from `seed`, made without ever
  // holding them in plain text.
  static MaskedSecret drawn(unsigned seed, std::size_t length) {
    constexpr std::string_view kCharacters = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string masked;
    for (const char c : kCharacters) masked.push_back(static_cast<char>(c ^ kSecretMask));
    std::shuffle(masked.begin(), masked.end(), std::mt19937(seed));
    masked.resize(std::min(length, masked.size()));
    return MaskedSecret(std::move(masked));
  }

  std::size_t size() const { return masked_.size(); }
  std::uint8_t plain(std::size_t i) const { return static_cast<std::uint8_t>(masked_[i]) ^ kSecretMask; }
  // Where `byte` stands in the secret, or -1.
  int place_of(std::uint8_t byte) const { return place_[byte]; }

  // Appends the secret in plain text: to build the message that carries it.
  void append_to(std::string& text) const {
    for (std::size_t i = 0; i < masked_.size(); ++i) text.push_back(static_cast<char>(plain(i)));
  }

 private:
  explicit MaskedSecret(std::string masked) : masked_(std::move(masked)) {
    place_.fill(-1);
    for (std::size_t i = 0; i < masked_.size(); ++i) place_[plain(i)] = static_cast<int>(i);
  }

  std::string masked_;
  std::array<int, 256> place_{};
};

// One search: made before the work it checks, run once after it.
class MemorySearch {
 public:
  // Finds every run of `window` consecutive bytes of `secret`.
  MemorySearch(const MaskedSecret& secret, std::size_t window) : secret_(secret), window_(window) {
    regions_.reserve(kMaxRegions);
    found_.reserve(kMaxFound);
  }
  ~MemorySearch() {
    if (memory_ >= 0) ::close(memory_);
    if (buffer_ != MAP_FAILED) ::munmap(buffer_, kBufferBytes);
  }
  MemorySearch(const MemorySearch&) = delete;
  MemorySearch& operator=(const MemorySearch&) = delete;

  // Where pieces lie, as "<mapping>+0x<offset> (from character <n>)"; empty when none does.
  std::vector<std::string> run() {
    if (memory_ < 0 || buffer_ == MAP_FAILED) return {"cannot read /proc/self/mem"};
    if (!read_regions()) return {"cannot read /proc/self/maps"};
    const auto buffer_start = reinterpret_cast<std::uintptr_t>(buffer_);
    for (std::size_t r = 0; r < regions_.size(); ++r) {
      // The buffer is memory of this process too; it would only show what was read last.
      search(r, regions_[r].start, std::min(regions_[r].end, std::max(regions_[r].start, buffer_start)));
      search(r, std::max(regions_[r].start, buffer_start + kBufferBytes), regions_[r].end);
    }
    return described();
  }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 20;
  static constexpr std::size_t kMaxRegions = 8192;
  static constexpr std::size_t kMaxFound = 4096;

  struct Region {
    std::uintptr_t start;
    std::uintptr_t end;
    std::string_view name;  // in the copy of /proc/self/maps, which stays until described()
  };
  struct Found {
    std::size_t region;
    std::uintptr_t address;
    int character;
  };

  // The writable mappings, read into the buffer's second half: maps is far smaller.
  bool read_regions() {
    std::span<char> maps(reinterpret_cast<char*>(buffer_) + kBufferBytes / 2, kBufferBytes / 2);
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    std::size_t size = 0;
    while (size < maps.size()) {
      const ssize_t got = ::read(file, maps.data() + size, maps.size() - size);
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    ::close(file);
    maps_ = std::string_view(maps.data(), size);
    for (std::string_view rest = maps_; !rest.empty() && regions_.size() < kMaxRegions;) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      add_region(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
  }

  // "start-end perms offset device inode   name"
  void add_region(std::string_view line) {
    Region region{};
    const char* at = line.data();
    const char* const end = line.data() + line.size();
    at = std::from_chars(at, end, region.start, 16).ptr + 1;
    at = std::from_chars(at, end, region.end, 16).ptr + 1;
    if (end - at < 2 || at[0] != 'r' || at[1] != 'w') return;
    const std::size_t slash_or_bracket = line.find_first_of("/[");
    region.name = slash_or_bracket == std::string_view::npos ? "[anonymous]" : line.substr(slash_or_bracket);
    regions_.push_back(region);
  }

  void search(std::size_t region, std::uintptr_t start, std::uintptr_t end) {
    // The buffer's first half takes each chunk; chunks overlap by `window_` bytes, so that a
    // piece across a chunk's end is found, and found once.
    constexpr std::size_t kChunk = kBufferBytes / 2;
    const std::size_t step = kChunk - window_;
    for (std::uintptr_t at = start; at < end; at += step) {
      const ssize_t got = ::pread(memory_, buffer_, std::min<std::uintptr_t>(kChunk, end - at), static_cast<off_t>(at));
      if (got <= 0) return;
      const auto length = static_cast<std::size_t>(got);
      for (std::size_t i = 0; i < std::min(step, length) && i + window_ <= length; ++i) check(region, at, i);
    }
  }

  // Whether the piece of the secret that the byte at `i` would begin follows it.
  void check(std::size_t region, std::uintptr_t at, std::size_t i) {
    const int place = secret_.place_of(buffer_[i]);
    if (place < 0 || static_cast<std::size_t>(place) + window_ > secret_.size()) return;
    for (std::size_t k = 1; k < window_; ++k) {
      if (buffer_[i + k] != secret_.plain(static_cast<std::size_t>(place) + k)) return;
    }
    if (found_.size() < kMaxFound) found_.push_back(Found{region, at + i, place});
  }

  std::vector<std::string> described() const {
    std::vector<std::string> places;
    for (const Found& found : found_) {
      std::ostringstream where;
      where << regions_[found.region].name << "+0x" << std::hex << (found.address - regions_[found.region].start)
            << " (from character " << std::dec << found.character << ")";
      places.push_back(where.str());
    }
    return places;
  }

  const MaskedSecret& secret_;
  std::size_t window_;
  int memory_ = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  std::uint8_t* buffer_ = static_cast<std::uint8_t*>(
      ::mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  std::string_view maps_;
  std::vector<Region> regions_;
  std::vector<Found> found_;
};

}  // namespace pipeline_test
