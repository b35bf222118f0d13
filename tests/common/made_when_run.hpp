#pragma once
// A test case's text, made when its case runs rather than when the cases are listed. GoogleTest
// lists (and copies) every case of a test program each time the program starts, and ctest starts
// it once per case: a 60 MB text made while listing is made, copied and freed some thousand
// times in one run of the suite.
//
//   struct Case { std::string name; MadeWhenRun text; };
//   Case{"Small", "{}"}, Case{"Huge", [] { return std::string(60'000'000, ' '); }}
//   ... GetParam().text() ...

#include <concepts>
#include <functional>
#include <string>
#include <utility>

namespace zo::testing_support {

class MadeWhenRun {
 public:
  MadeWhenRun(std::string text) : make_([text = std::move(text)] { return text; }) {}
  MadeWhenRun(const char* text) : MadeWhenRun(std::string(text)) {}
  template <class Make>
    requires std::invocable<Make&> && std::convertible_to<std::invoke_result_t<Make&>, std::string>
  MadeWhenRun(Make make) : make_(std::move(make)) {}

  std::string operator()() const { return make_(); }

 private:
  std::function<std::string()> make_;
};

}  // namespace zo::testing_support
