// zevrin-softkey: one software FIDO key as a program, for end-to-end tests. The key is plugged
// while the program runs and unplugged when it ends on SIGTERM or SIGINT. "ready" on standard
// output says the key can be enumerated and opened.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "softkey_server/key_server.hpp"
#include "softkey_server/server_options.hpp"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

}  // namespace

int main(int argc, char** argv) {
  const qvd::Result<softkey_server::ServerOptions> options =
      softkey_server::parse_server_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "zevrin-softkey: %s\n%s", options.error().c_str(), softkey_server::kUsageText);
    return kUsageStatus;
  }

  // Stop signals are taken as data, so that the key is always unplugged cleanly.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &stop_signals, nullptr) != 0) {
    std::perror("zevrin-softkey: sigprocmask");
    return kFailureStatus;
  }
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (stop_fd < 0) {
    std::perror("zevrin-softkey: signalfd");
    return kFailureStatus;
  }

  qvd::Result<std::unique_ptr<softkey_server::KeyServer>> server =
      softkey_server::KeyServer::start(options->folder, options->name, options->key);
  if (!server) {
    std::fprintf(stderr, "zevrin-softkey: %s\n", server.error().c_str());
    return kFailureStatus;
  }
  for (const softkey::ResidentCredential& passkey : options->passkeys) (*server)->key().add_resident_credential(passkey);
  std::printf("ready\n");
  std::fflush(stdout);

  const qvd::Result<void> served = (*server)->serve_until_readable(stop_fd);
  server->reset();
  ::close(stop_fd);
  if (!served) {
    std::fprintf(stderr, "zevrin-softkey: %s\n", served.error().c_str());
    return kFailureStatus;
  }
  return 0;
}
