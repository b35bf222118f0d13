#pragma once
// How many times in a run the window reloads its page after the page's web process ended
// unasked (crashed, killed, over its memory limit). A page that takes its process down every
// time it loads, or a script that does so on purpose, must not keep the window reloading for
// ever: once the budget is spent the window stays as it is.

namespace zo::platform {

inline constexpr int kMaxPageReloads = 3;

class PageReloadBudget {
 public:
  // Whether one more reload may happen; counts it when it may.
  bool take() {
    if (used_ >= kMaxPageReloads) return false;
    ++used_;
    return true;
  }
  int used() const { return used_; }

 private:
  int used_ = 0;
};

}  // namespace zo::platform
