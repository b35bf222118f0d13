#pragma once
// One software key served over a Unix-domain stream socket, the way the test build's
// SocketHidBackend expects it: the key's description (<name>.json) is written first, the socket
// (<name>.sock) appears only once it accepts connections, and both go when the server ends, with
// every connection closed, so open handles see the key unplugged.
//
// Frames are 64-byte reports both ways. Like a hidraw node, the key may be opened more than once
// at a time and every connection gets its own copy of each input report; reports a connection
// does not read are dropped once 64 are waiting for it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qvd/result.hpp"
#include "softkey_server/frame_log.hpp"
#include "softkey/key_config.hpp"
#include "softkey/soft_key.hpp"

namespace softkey_server {

class KeyServer {
 public:
  // Plugs the key: writes its description and starts listening.
  static qvd::Result<std::unique_ptr<KeyServer>> start(const std::filesystem::path& folder, const std::string& name,
                                                       softkey::KeyConfig key);
  // Unplugs the key: removes the socket and the description and closes every connection.
  ~KeyServer();
  KeyServer(const KeyServer&) = delete;
  KeyServer& operator=(const KeyServer&) = delete;

  // The key itself, to be set up before it is served.
  softkey::SoftKey& key() { return key_; }

  // Serves connections until `stop_fd` becomes readable (a signalfd, say); fails only when
  // waiting for connections fails.
  qvd::Result<void> serve_until_readable(int stop_fd);
  // The user touches the key.
  void touch() { key_.touch(); }
  // Every report the key receives from now on is written to `log`.
  void log_received_frames(std::unique_ptr<FrameLog> log) { frame_log_ = std::move(log); }

 private:
  struct Connection {
    int fd = -1;
    std::vector<std::uint8_t> input;   // bytes of a frame not yet complete
    std::vector<std::uint8_t> output;  // frames not yet taken by the socket
  };

  KeyServer(std::filesystem::path socket_path, std::filesystem::path metadata_path, int listener,
            softkey::KeyConfig key);
  void accept_connections();
  // Reads what arrived and hands complete frames to the key; false when the peer has gone.
  bool receive(Connection& connection);
  void hand_out_key_output();
  // Writes what the socket takes now; false when the peer has gone.
  bool flush(Connection& connection);
  void close_connections();

  std::filesystem::path socket_path_;
  std::filesystem::path metadata_path_;
  int listener_;
  softkey::SoftKey key_;
  std::vector<Connection> connections_;
  std::unique_ptr<FrameLog> frame_log_;
};

}  // namespace softkey_server
