#pragma once
// A property a fuzz target asserts: when it fails, the condition and its line are printed
// before the abort, so a crash report names the property that broke.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzz::fail_check(#condition, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] inline void fail_check(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace fuzz
