/*
 * Runs the builder on a separate pthread and brings its result back through a job record on the
 * caller's stack; the join keeps that record alive and lets it be read without a lock.
 */
#include "startup/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace zo {
namespace {

struct StartupJob {
  std::function<platform::AppContext()> build;
  std::optional<platform::AppContext> built;
  bool threw = false;
};

void* context_thread_main(void* data) {
  auto& job = *static_cast<StartupJob*>(data);
  // An exception that left a thread's start function would end the process, so it becomes a flag
  // here.
  try {
    job.built = job.build();
  } catch (...) {
    job.threw = true;
  }
  return nullptr;
}

}  // namespace

qvd::Result<platform::AppContext> build_context_on_startup_thread(std::function<platform::AppContext()> build) {
  StartupJob job{.build = std::move(build)};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, &context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns the error number itself and does not set errno, hence
  // strerror(started).
  if (started != 0) return qvd::fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  // Linux allows 16 bytes for a thread name with its terminator; this one takes 15.
  pthread_setname_np(thread, "create-context");
  pthread_join(thread, nullptr);
  if (job.threw || !job.built) return qvd::fail("the generated context panicked during its creation");
  return std::move(*job.built);
}

}  // namespace zo
