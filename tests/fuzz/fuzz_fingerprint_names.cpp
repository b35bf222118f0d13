// Fuzzes the reader of fingerprints.json with the file's bytes as the disk holds them. Names
// that read are written back in the file's own form, which reads again as the same names; a
// file that does not read is refused with one of the loader's texts.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "device/fingerprint_names.hpp"
#include "fuzz_check.hpp"
#include "fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = fuzz::fuzz_folder();
  const zo::device::DataFolder data_folder = [&folder]() -> qvd::Result<std::filesystem::path> { return folder; };
  std::ofstream(folder / "fingerprints.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  const auto names = zo::device::load_fingerprint_names(data_folder);
  if (!names) {
    FUZZ_CHECK(names.error().starts_with("fingerprints.json の"));
    return 0;
  }
  FUZZ_CHECK(zo::device::write_fingerprint_names(data_folder, *names).ok());
  const auto read_back = zo::device::load_fingerprint_names(data_folder);
  FUZZ_CHECK(read_back.ok() && *read_back == *names);
  return 0;
}
