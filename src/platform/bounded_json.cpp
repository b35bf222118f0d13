#include "platform/bounded_json.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_text_scalars.hpp"
#include "support/wipe_json.hpp"

namespace zo::platform {
namespace {

using Json = qvd::Json;

// What the text must hold next: a value, or the comma or bracket after one.
enum class Next { value, separator };

// An object's members in text order, kept aside until the object closes: nlohmann's ordered
// object copies every member's value (PINs included) each time its storage grows, since its
// constant names cannot be moved.
using Members = std::vector<std::pair<std::string, Json>>;

// Makes the empty `object` hold `members`, each name once, at its first place and with its last
// value, as nlohmann's parser does; the object's storage is sized once, so nothing is copied.
// A value given up for a later one is wiped. Sorting the names keeps this fast however many
// members an object has.
void fill_object(Json& object, Members& members) {
  std::vector<std::size_t> by_name(members.size());
  std::iota(by_name.begin(), by_name.end(), 0);
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
  std::vector<bool> dropped(members.size(), false);
  for (std::size_t run = 0; run < by_name.size();) {
    std::size_t end = run + 1;
    while (end < by_name.size() && members[by_name[end]].first == members[by_name[run]].first) ++end;
    std::swap(members[by_name[run]].second, members[by_name[end - 1]].second);
    for (std::size_t later = run + 1; later < end; ++later) {
      support::wipe_strings(members[by_name[later]].second);
      dropped[by_name[later]] = true;
    }
    run = end;
  }
  auto& stored = object.get_ref<Json::object_t&>();
  stored.reserve(static_cast<std::size_t>(std::count(dropped.begin(), dropped.end(), false)));
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!dropped[i]) stored.emplace_back(std::move(members[i].first), std::move(members[i].second));
  }
}

// An array or object being read: where it lies in the DOM, and an object's members so far.
struct OpenContainer {
  Json* value;
  Members members;
};

// Reads one JSON text into a DOM, keeping the arrays and objects being read on a stack of its
// own. The text is read once, front to back.
class BoundedReader {
 public:
  BoundedReader(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}
  // What a failed read leaves behind is wiped too.
  ~BoundedReader() {
    for (OpenContainer& container : open_) {
      for (auto& member : container.members) support::wipe_strings(member.second);
    }
    support::wipe_strings(root_);
  }
  BoundedReader(const BoundedReader&) = delete;
  BoundedReader& operator=(const BoundedReader&) = delete;

  std::optional<JsonFault> read() {
    Next next = Next::value;
    do {
      skip_space();
      std::variant<Next, JsonFault> step = next == Next::value ? read_value() : read_separator();
      if (const JsonFault* fault = std::get_if<JsonFault>(&step)) return *fault;
      next = std::get<Next>(step);
    } while (next == Next::value || !open_.empty());
    skip_space();
    if (at_ != text_.size()) return JsonFault::invalid_json;
    return std::nullopt;
  }

  Json take_root() { return std::move(root_); }

 private:
  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // The character at the reading position, taken; NUL at the end of the text.
  char take() { return at_ < text_.size() ? text_[at_++] : '\0'; }
  bool take_if(char expected) {
    if (at_ >= text_.size() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  std::variant<Next, JsonFault> read_value() {
    const char first = at_ < text_.size() ? text_[at_] : '\0';
    if (first == '{' || first == '[') {
      ++at_;
      return open(first == '{' ? Json::object() : Json::array());
    }
    if (first == '"') {
      ++at_;
      return read_string_value();
    }
    if (first == '-' || (first >= '0' && first <= '9')) return placed(read_json_number(text_, at_));
    return placed(read_json_literal(text_, at_));
  }

  std::variant<Next, JsonFault> read_separator() {
    const bool in_object = open_.back().value->is_object();
    const char next = take();
    if (next == (in_object ? '}' : ']')) return close();
    if (next != ',') return JsonFault::invalid_json;
    if (!in_object) return Next::value;
    skip_space();
    return read_member_name();
  }

  std::variant<Next, JsonFault> open(Json empty) {
    if (open_.size() >= max_depth_) return JsonFault::too_deep;
    const bool is_object = empty.is_object();
    open_.push_back(OpenContainer{place(std::move(empty)), {}});
    skip_space();
    if (take_if(is_object ? '}' : ']')) return close();
    return is_object ? read_member_name() : Next::value;
  }

  Next close() {
    OpenContainer& container = open_.back();
    if (container.value->is_object()) fill_object(*container.value, container.members);
    open_.pop_back();
    return Next::separator;
  }

  // A member's name and its colon; the member's value is read next.
  std::variant<Next, JsonFault> read_member_name() {
    if (!take_if('"')) return JsonFault::invalid_json;
    std::string name;
    if (const auto fault = read_json_string(text_, at_, name)) return *fault;
    skip_space();
    if (!take_if(':')) return JsonFault::invalid_json;
    open_.back().members.emplace_back(std::move(name), Json());
    return Next::value;
  }

  // The string is decoded into the DOM's own string, so no other copy of a secret is made.
  std::variant<Next, JsonFault> read_string_value() {
    Json value = Json::string_t();
    if (const auto fault = read_json_string(text_, at_, value.get_ref<std::string&>())) {
      support::wipe_strings(value);
      return *fault;
    }
    place(std::move(value));
    return Next::separator;
  }

  std::variant<Next, JsonFault> placed(std::variant<Json, JsonFault> scalar) {
    if (const JsonFault* fault = std::get_if<JsonFault>(&scalar)) return *fault;
    place(std::move(std::get<Json>(scalar)));
    return Next::separator;
  }

  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    OpenContainer& container = open_.back();
    if (container.value->is_array()) {
      container.value->push_back(std::move(value));
      return &container.value->back();
    }
    container.members.back().second = std::move(value);
    return &container.members.back().second;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t max_depth_;
  Json root_;
  // The arrays and objects being read, outermost first. A container gains no element while
  // one of its elements is open, so the pointers stay valid.
  std::vector<OpenContainer> open_;
};

}  // namespace

std::variant<qvd::Json, JsonFault> read_bounded_json(std::string_view text, std::size_t max_depth) {
  BoundedReader reader(text, max_depth);
  if (const std::optional<JsonFault> fault = reader.read()) return *fault;
  return reader.take_root();
}

}  // namespace zo::platform
