#pragma once
// The key program (zevrin-softkey) as a child process of a test: started in a folder of its own,
// waited for until it says "ready", stopped with SIGTERM as the end-to-end harness stops it.
// Its standard output and standard error are collected together.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zo::testing {

// Only guards against a hang; a healthy key program is ready in milliseconds.
inline constexpr int kReadyWaitMs = 10000;

// A fresh folder under /tmp, short enough for socket paths, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/zo-keys-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// How a run of the key program ended.
struct ProgramExit {
  int status = -1;    // exit status, or -1 when a signal ended it
  std::string output;  // what it wrote to standard output and standard error
};

class KeyProcess {
 public:
  // Starts the key program with `arguments` and waits for "ready". Check ready() afterwards.
  explicit KeyProcess(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_ends[1], STDOUT_FILENO);
      ::dup2(pipe_ends[1], STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(ZO_SOFTKEY_PROGRAM)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(ZO_SOFTKEY_PROGRAM, argv.data());
      ::_exit(127);
    }
    ::close(pipe_ends[1]);
    output_fd_ = pipe_ends[0];
    ready_ = wait_for_line("ready\n");
  }

  ~KeyProcess() { stop(); }
  KeyProcess(const KeyProcess&) = delete;
  KeyProcess& operator=(const KeyProcess&) = delete;

  bool ready() const { return ready_; }

  // Sends SIGUSR1: the user touches the key.
  void touch() {
    if (pid_ > 0) ::kill(pid_, SIGUSR1);
  }

  // Sends SIGTERM (the key unplugs itself) and waits for the program to end.
  ProgramExit stop() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    return wait();
  }

  // Waits for the program to end by itself.
  ProgramExit wait() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      exit_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      read_output(-1);
    }
    if (output_fd_ >= 0) {
      ::close(output_fd_);
      output_fd_ = -1;
    }
    return exit_;
  }

 private:
  bool wait_for_line(const std::string& line) {
    while (exit_.output.find(line) == std::string::npos) {
      if (!read_output(kReadyWaitMs)) return false;
    }
    return true;
  }

  // Reads what the program wrote; false at its end or when nothing came within timeout_ms.
  bool read_output(int timeout_ms) {
    while (output_fd_ >= 0) {
      pollfd waiting{.fd = output_fd_, .events = POLLIN, .revents = 0};
      if (::poll(&waiting, 1, timeout_ms) <= 0) return false;
      char chunk[256];
      const ssize_t count = ::read(output_fd_, chunk, sizeof(chunk));
      if (count <= 0) return false;
      exit_.output.append(chunk, static_cast<std::size_t>(count));
      if (timeout_ms >= 0) return true;
    }
    return false;
  }

  pid_t pid_ = -1;
  int output_fd_ = -1;
  bool ready_ = false;
  ProgramExit exit_;
};

}  // namespace zo::testing
