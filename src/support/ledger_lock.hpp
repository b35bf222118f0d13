#pragma once
// The one lock of the ledger's files in the application data folder (keys.json,
// ledger_template.json, fingerprints.json). Whoever reads a file to change it holds the lock from
// the read to the end of the write, so that two commands changing the same file at the same time
// both keep their change; a plain read holds it too, so that it never sees a file half replaced
// by another thread of this process.
//
// The lock is never held across a device request: a touch or a PIN can take minutes, and every
// other ledger command would wait for it. A writer that had to wait for the key reads the file
// again under the lock and applies only its own change.

#include <mutex>

namespace zo::support {

// Held until the returned lock goes out of scope. Not reentrant: a holder must not ask again.
[[nodiscard]] std::unique_lock<std::mutex> lock_ledger_files();

}  // namespace zo::support
