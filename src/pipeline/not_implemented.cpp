#include "pipeline/not_implemented.hpp"

namespace zo::pipeline {
namespace {

template <class T>
qvd::Result<void> dropped(const qvd::Result<T>& read) {
  if (!read) return read.failure();
  return {};
}

qvd::Result<void> read_text(CommandArgs& args, const ArgSpec& arg) {
  if (arg.secret) return arg.required ? dropped(args.secret(arg.name)) : dropped(args.optional_secret(arg.name));
  return arg.required ? dropped(args.text(arg.name)) : dropped(args.optional_text(arg.name));
}

qvd::Result<void> read_object(CommandArgs& args, const ArgSpec& arg) {
  if (arg.required) return dropped(args.record(arg.name, arg.shape));
  return dropped(args.optional_object(arg.name));
}

}  // namespace

// Kinds no declaration of an unbuilt command uses (optional lists and integers, integers other
// than bytes) are read the nearest way; the declaration test then finds the difference.
qvd::Result<void> read_declared(CommandArgs& args, const ArgSpec& arg) {
  switch (arg.type) {
    case ArgType::string:
      return read_text(args, arg);
    case ArgType::boolean:
      return arg.required ? dropped(args.boolean(arg.name)) : dropped(args.optional_boolean(arg.name));
    case ArgType::integer:
      return dropped(args.byte(arg.name));
    case ArgType::string_list:
      return dropped(args.text_list(arg.name));
    case ArgType::object:
      return read_object(args, arg);
  }
  return {};
}

}  // namespace zo::pipeline
