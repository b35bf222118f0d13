#pragma once
// A key folder with key programs plugged into it by name, for the tests of the socket HID layer.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkeys/key_process.hpp"
#include "testing/socket_hid_backend.hpp"
#include "testing/test_key_files.hpp"

namespace zo::testing {

class KeyFolder {
 public:
  // Starts a key program named `name`; `options` are further command-line options.
  ::testing::AssertionResult plug(const std::string& name, const std::string& preset,
                                  std::vector<std::string> options = {}) {
    std::vector<std::string> arguments{"--dir", folder_.path().string(), "--name", name, "--preset", preset};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto key = std::make_unique<KeyProcess>(arguments);
    if (!key->ready()) return ::testing::AssertionFailure() << "key program " << name << " did not become ready";
    keys_[name] = std::move(key);
    return ::testing::AssertionSuccess();
  }

  // Stops the key program named `name`; answers its exit status.
  int unplug(const std::string& name) {
    const int status = keys_.at(name)->stop().status;
    keys_.erase(name);
    return status;
  }

  // The user touches the key named `name`.
  void touch(const std::string& name) { keys_.at(name)->touch(); }

  std::string path_of(const std::string& name) const { return key_socket_path(folder_.path(), name).string(); }
  const std::filesystem::path& path() const { return folder_.path(); }
  SocketHidBackend& backend() { return backend_; }

  std::vector<std::string> enumerated_paths() {
    std::vector<std::string> paths;
    auto devices = backend_.enumerate();
    EXPECT_TRUE(devices.ok()) << (devices.ok() ? "" : devices.error());
    if (devices) {
      for (const auto& device : *devices) paths.push_back(device.path);
    }
    return paths;
  }

 private:
  TempFolder folder_;
  SocketHidBackend backend_{folder_.path()};
  std::map<std::string, std::unique_ptr<KeyProcess>> keys_;
};

}  // namespace zo::testing
