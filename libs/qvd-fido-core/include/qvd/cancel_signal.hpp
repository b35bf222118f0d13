#pragma once
// How a long request is cancelled. The cancel comes as a request of its own, on another thread
// and while the long request holds the device lock; the long request watches a std::stop_token.
// Every run starts from a fresh source, so a cancel that came while none ran (a stale one) is
// forgotten instead of cancelling the next run.

#include <mutex>
#include <stop_token>

namespace qvd {

class CancelSignal {
 public:
  // The long request's part, when it starts: the token that the next cancel stops.
  std::stop_token start();
  // The cancel request's part: stops the running request's token, or, when none runs, waits
  // as a stale cancel until the next start forgets it.
  void request();
  // Whether a cancel came since the last start.
  bool requested() const;

 private:
  mutable std::mutex lock_;  // a start replaces the source while a cancel may be stopping it
  std::stop_source source_;
};

}  // namespace qvd
