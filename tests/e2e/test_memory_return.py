"""Large messages do not leave the program large: after two rounds of eight 31 MiB backup
imports posted at once (each read whole as JSON by the back end before it is refused), the
program's resident memory comes back near what it was before them, instead of staying at
several times that."""

import unittest
from pathlib import Path

from zevrin_e2e import App
from zevrin_e2e.waiting import patience

# Eight imports at once, each a 31 MiB envelope read whole before it is refused; answers how
# many were answered. Made in the page, so that the megabytes do not travel through WebDriver.
LARGE_IMPORTS_SCRIPT = r"""
const done = arguments[0];
const content = '{"format":"zevrin-key-backup","pad":"' + 'x'.repeat(31 * 1024 * 1024) + '"}';
const handler = window.webkit.messageHandlers.zevrin;
const posted = [];
for (let i = 0; i < 8; ++i) {
  posted.push(handler.postMessage(JSON.stringify({ cmd: 'import_backup_password',
                                                   args: { backupContent: content, password: 'p' } })));
}
Promise.allSettled(posted).then((results) => done(results.length));
"""

# What the program may keep beyond its idle size once the messages are answered: the heap's
# bookkeeping and what WebKit's own caches took.
ALLOWED_GROWTH_KIB = 80 * 1024


def resident_kib(pid):
    for line in (Path("/proc") / str(pid) / "status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise AssertionError("no VmRSS")


class MemoryReturnTest(unittest.TestCase):
    def test_memory_goes_back_after_large_messages(self):
        with App(self) as app:
            self.assertEqual(app.invoke("get_device_status").get("ok"), True)
            pid = app.program_pid()
            idle = resident_kib(pid)
            peak = idle
            for _ in range(2):
                answered = app.session.execute_async(LARGE_IMPORTS_SCRIPT, timeout=patience(120))
                self.assertEqual(answered, 8)
                peak = max(peak, resident_kib(pid))
            self.assertEqual(app.invoke("get_device_status").get("ok"), True)
            after = app.wait_until(lambda: (resident_kib(pid) <= idle + ALLOWED_GROWTH_KIB) and resident_kib(pid),
                                   "the memory to go back", patience(20))
            print(f"resident memory: idle {idle // 1024} MiB, peak seen {peak // 1024} MiB, "
                  f"after {after // 1024} MiB")


if __name__ == "__main__":
    unittest.main(verbosity=2)
