#include "support/wipe_json.hpp"

#include <string>
#include <vector>

#include <openssl/crypto.h>

namespace zo::support {

void wipe_strings(qvd::Json& value) {
  std::vector<qvd::Json*> pending{&value};
  while (!pending.empty()) {
    qvd::Json& next = *pending.back();
    pending.pop_back();
    if (next.is_string()) {
      auto& text = next.get_ref<std::string&>();
      OPENSSL_cleanse(text.data(), text.size());
    } else if (next.is_structured()) {
      for (qvd::Json& element : next) pending.push_back(&element);
    }
  }
}

}  // namespace zo::support
