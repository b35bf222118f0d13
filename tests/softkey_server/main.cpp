// zevrin-softkey: one software FIDO key as a program, for end-to-end tests. The key is plugged
// while the program runs and unplugged when it ends on SIGTERM or SIGINT. "ready" on standard
// output says the key can be enumerated and opened. SIGUSR1 is the user touching the key: the
// touch serves the request that waits for one, or the next that comes.
//
// Plugging the key in again is starting the program again, under the same name or another one
// (another port): the key then starts as it left the factory, its power-up time that start.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "softkey_server/key_server.hpp"
#include "softkey_server/request_log_file.hpp"
#include "softkey_server/server_options.hpp"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// Takes the signal that arrived: whether it was a touch rather than a stop.
bool touched(int signal_fd) {
  signalfd_siginfo info{};
  if (::read(signal_fd, &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info))) return false;
  return info.ssi_signo == SIGUSR1;
}

}  // namespace

int main(int argc, char** argv) {
  const qvd::Result<softkey_server::ServerOptions> options =
      softkey_server::parse_server_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "zevrin-softkey: %s\n%s", options.error().c_str(), softkey_server::kUsageText);
    return kUsageStatus;
  }

  // Signals are taken as data, so that the key is always unplugged cleanly.
  sigset_t handled_signals;
  sigemptyset(&handled_signals);
  sigaddset(&handled_signals, SIGTERM);
  sigaddset(&handled_signals, SIGINT);
  sigaddset(&handled_signals, SIGUSR1);
  if (sigprocmask(SIG_BLOCK, &handled_signals, nullptr) != 0) {
    std::perror("zevrin-softkey: sigprocmask");
    return kFailureStatus;
  }
  const int signal_fd = signalfd(-1, &handled_signals, SFD_CLOEXEC);
  if (signal_fd < 0) {
    std::perror("zevrin-softkey: signalfd");
    return kFailureStatus;
  }

  qvd::Result<std::unique_ptr<softkey_server::KeyServer>> server =
      softkey_server::KeyServer::start(options->folder, options->name, options->key);
  if (!server) {
    std::fprintf(stderr, "zevrin-softkey: %s\n", server.error().c_str());
    return kFailureStatus;
  }
  if (options->frame_log) {
    qvd::Result<std::unique_ptr<softkey_server::FrameLog>> log = softkey_server::FrameLog::open(*options->frame_log);
    if (!log) {
      std::fprintf(stderr, "zevrin-softkey: %s\n", log.error().c_str());
      return kFailureStatus;
    }
    (*server)->log_received_frames(std::move(*log));
  }
  for (const softkey::ResidentCredential& passkey : options->passkeys) (*server)->key().add_resident_credential(passkey);
  (*server)->key().script_finger_samples(options->finger_samples);
  std::printf("ready\n");
  std::fflush(stdout);

  qvd::Result<void> served;
  while ((served = (*server)->serve_until_readable(signal_fd)) && touched(signal_fd)) (*server)->touch();
  if (options->request_log) {
    if (auto written = softkey_server::write_request_log(*options->request_log, (*server)->key().ctap_log()); !written) {
      std::fprintf(stderr, "zevrin-softkey: %s\n", written.error().c_str());
    }
  }
  server->reset();
  ::close(signal_fd);
  if (!served) {
    std::fprintf(stderr, "zevrin-softkey: %s\n", served.error().c_str());
    return kFailureStatus;
  }
  return 0;
}
