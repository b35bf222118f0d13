/*
 * Serves one software key to socket clients from a single poll loop. start writes the description
 * and opens the listener; then each round of serve_until_readable reads frames into the key, runs
 * its due work, copies its output to the connections' buffers, sends what the sockets accept and
 * drops the connections that ended, accepting new ones last. Nothing here locks the shared key or
 * the connection list, so the calls are expected from one thread. Connections and half-read frames
 * stay in members, so the loop can be left and entered again.
 */
#include "softkey_server/key_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "testing/test_key_files.hpp"

namespace softkey_server {
namespace {

// How many unread input reports a connection keeps, as a hidraw node's queue does.
constexpr std::size_t kQueuedReports = 64;

std::string system_error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

qvd::Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The text needs one byte more for its closing zero: where sun_path holds 108 bytes, a 107-byte
  // path fits and a 108-byte one is refused.
  if (text.size() >= sizeof(address.sun_path)) {
    return qvd::fail("socket path too long (at most " + std::to_string(sizeof(address.sun_path) - 1) +
                     " bytes): " + text);
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Binds and listens under a temporary name and renames the socket into place, so the key's
// socket never exists without accepting connections.
qvd::Result<int> listen_at(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  const auto address = socket_address(temporary);
  if (!address) return address.failure();
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return qvd::fail(system_error_text("socket"));
  ::unlink(temporary.c_str());
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::listen(listener, 8) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // The error text is built before the cleanup, since close and unlink may overwrite errno.
    const std::string text = system_error_text("listening at " + path.string());
    ::close(listener);
    ::unlink(temporary.c_str());
    return qvd::fail(text);
  }
  return listener;
}

int milliseconds_until(std::optional<qvd::Clock::time_point> due) {
  // poll takes -1 as no time limit. Otherwise the wait is rounded up, so 0.3 ms left becomes 1 and
  // not 0, which would spin until the moment came; a moment already past gives 0.
  if (!due) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - qvd::system_clock().now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

qvd::Result<std::unique_ptr<KeyServer>> KeyServer::start(const std::filesystem::path& folder, const std::string& name,
                                                         softkey::KeyConfig key) {
  const std::filesystem::path socket_path = zo::testing::key_socket_path(folder, name);
  const std::filesystem::path metadata_path = zo::testing::key_metadata_path(folder, name);
  // The ".part" name is the longest one bound, so checking it first refuses a long path before a
  // folder or description is created.
  if (const auto address = socket_address(socket_path.string() + ".part"); !address) return address.failure();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return qvd::fail("cannot create " + folder.string() + ": " + error.message());

  key.path = socket_path.string();
  const qvd::HidDeviceInfo info{
      .path = key.path,
      .vendor_id = key.vendor_id,
      .product_id = key.product_id,
      .product = key.product,
      .serial = key.serial,
      .usage_page = key.usage_page,
      .usage = key.usage,
  };
  if (const auto written = zo::testing::write_key_metadata(metadata_path, info); !written) return written.failure();
  const qvd::Result<int> listener = listen_at(socket_path);
  if (!listener) {
    // Without a listener the description must go too, or it would describe a key that cannot be
    // opened.
    std::filesystem::remove(metadata_path, error);
    return listener.failure();
  }
  return std::unique_ptr<KeyServer>(new KeyServer(socket_path, metadata_path, *listener, std::move(key)));
}

KeyServer::KeyServer(std::filesystem::path socket_path, std::filesystem::path metadata_path, int listener,
                     softkey::KeyConfig key)
    : socket_path_(std::move(socket_path)),
      metadata_path_(std::move(metadata_path)),
      listener_(listener),
      key_(std::move(key), qvd::system_clock()) {}

KeyServer::~KeyServer() {
  // The socket goes first: without it the key is no longer listed.
  std::error_code error;
  std::filesystem::remove(socket_path_, error);
  std::filesystem::remove(metadata_path_, error);
  ::close(listener_);
  close_connections();
}

qvd::Result<void> KeyServer::serve_until_readable(int stop_fd) {
  while (true) {
    // Slots 0 and 1 are the stop descriptor and the listener, so connection i is waiting[i + 2].
    std::vector<pollfd> waiting{{.fd = stop_fd, .events = POLLIN, .revents = 0},
                                {.fd = listener_, .events = POLLIN, .revents = 0}};
    for (const Connection& connection : connections_) {
      // POLLOUT is asked for only with bytes pending; an idle socket is nearly always writable,
      // and poll would return at once each time.
      const short events = connection.output.empty() ? POLLIN : POLLIN | POLLOUT;
      waiting.push_back({.fd = connection.fd, .events = events, .revents = 0});
    }
    // Keep-alives, delayed replies and message timeouts are due without any report arriving.
    const int ready = ::poll(waiting.data(), waiting.size(), milliseconds_until(key_.next_due()));
    if (ready < 0 && errno != EINTR) return qvd::fail(system_error_text("poll"));
    // stop_fd is left unread for the caller, which must drain it before calling again or this
    // returns at once.
    if (ready > 0 && waiting[0].revents != 0) return {};

    std::vector<bool> gone(connections_.size(), false);
    for (std::size_t i = 0; ready > 0 && i < connections_.size(); ++i) {
      if (waiting[i + 2].revents != 0) gone[i] = !receive(connections_[i]);
    }
    key_.run_due();
    hand_out_key_output();
    for (std::size_t i = 0; i < gone.size(); ++i) {
      if (!gone[i]) gone[i] = !flush(connections_[i]);
    }
    // Back to front, so an erase does not shift the indexes still to be visited.
    for (std::size_t i = gone.size(); i-- > 0;) {
      if (!gone[i]) continue;
      ::close(connections_[i].fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Last, so that the connections above are still the ones `waiting` describes.
    if (ready > 0 && waiting[1].revents != 0) accept_connections();
  }
}

void KeyServer::accept_connections() {
  while (true) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    connections_.push_back(Connection{.fd = fd, .input = {}, .output = {}});
  }
}

bool KeyServer::receive(Connection& connection) {
  std::array<std::uint8_t, 16 * qvd::kHidReportSize> chunk{};
  while (true) {
    const ssize_t count = ::recv(connection.fd, chunk.data(), chunk.size(), 0);
    // Zero means the peer closed its side; an empty queue or an interrupted call keeps the
    // connection for a later round.
    if (count == 0) return false;
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    connection.input.insert(connection.input.end(), chunk.begin(), chunk.begin() + count);
    // A stream carries no frame boundaries: a frame is every 64 bytes, however they arrived.
    std::size_t used = 0;
    // With 150 bytes buffered, two frames use 128 and the last 22 stay for the next read.
    for (; connection.input.size() - used >= qvd::kHidReportSize; used += qvd::kHidReportSize) {
      softkey::Report report{};
      std::copy_n(connection.input.begin() + static_cast<std::ptrdiff_t>(used), report.size(), report.begin());
      if (frame_log_) frame_log_->append(report);
      key_.receive(report);
    }
    connection.input.erase(connection.input.begin(), connection.input.begin() + static_cast<std::ptrdiff_t>(used));
  }
}

void KeyServer::hand_out_key_output() {
  for (const softkey::Report& report : key_.take_output()) {
    for (Connection& connection : connections_) {
      // A connection with 64 * 64 = 4096 bytes or more waiting loses the whole report, never part
      // of one, so its stream stays aligned to frames.
      if (connection.output.size() >= kQueuedReports * qvd::kHidReportSize) continue;
      connection.output.insert(connection.output.end(), report.begin(), report.end());
    }
  }
}

bool KeyServer::flush(Connection& connection) {
  while (!connection.output.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the program.
    const ssize_t count =
        ::send(connection.fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    connection.output.erase(connection.output.begin(), connection.output.begin() + count);
  }
  return true;
}

void KeyServer::close_connections() {
  for (const Connection& connection : connections_) ::close(connection.fd);
  connections_.clear();
}

}  // namespace softkey_server
