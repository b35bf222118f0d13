"""The page's command messages through the real bridge: messages of every bad kind, the 200 KB
nested one that once overflowed the main thread's stack, a 60 MB one and values that are not
text among them, are each refused with their own reason, and the program answers the next
command as before. Outside
text with control characters (the page's log, a path) reaches app.log escaped, one line each.
The program asks for no core dumps."""

import re
import unittest
from pathlib import Path

from zevrin_e2e import App
from zevrin_e2e.waiting import patience

# Builds one message in the page, posts it as the page's bridge does (frontend/src/bridge.ts:
# window.webkit.messageHandlers.zevrin.postMessage with JSON text) and hands back the reply.
# The messages are made in the page, so that 20 MB do not travel through WebDriver.
POST_MESSAGE_SCRIPT = r"""
const [kind, done] = arguments;
const nested = (levels) => '['.repeat(levels) + ']'.repeat(levels);
const messages = {
  deeply_nested: () => '{"cmd":"lookup_mds","args":{"aaguid":' + nested(100000) + '}}',
  sixty_megabytes: () => '{"cmd":"get_device_status","args":{"pad":"' + 'x'.repeat(60000000) + '"}}',
  lone_surrogate_in_the_text: () => '{"cmd":"get_device_status","args":{"name":"a\ud800b"}}',
  lone_surrogate_escaped: () => JSON.stringify({ cmd: 'get_device_status', args: { name: 'a\udc00b' } }),
  nul_after_the_message: () => '{"cmd":"get_device_status"}\u0000{"cmd":"exit_app"}',
  cut_short: () => '{"cmd":"get_device_status"',
  array: () => '[]',
  number_posted_as_a_value: () => 42,
  megabyte_command_name: () => JSON.stringify({ cmd: 'x'.repeat(1 << 20), args: {} }),
  object_posted_as_a_value: () => ({ cmd: 'get_device_status', args: {} }),
};
try {
  window.webkit.messageHandlers.zevrin.postMessage(messages[kind]()).then(
    (reply) => done(typeof reply === 'string' ? JSON.parse(reply) : reply),
    (reason) => done({ ok: false, error: 'rejected: ' + String(reason) }));
} catch (error) {
  done({ ok: false, error: 'not posted: ' + String(error) });
}
"""

NOT_JSON = "invalid command message: not valid JSON"
LONE_SURROGATE = "invalid command message: lone surrogate (half of a UTF-16 pair) in the text"
NOT_AN_OBJECT = "invalid command message: expected an object"
NOT_TEXT = "invalid command message: not posted as JSON text"

REFUSALS = [
    ("deeply_nested", "invalid command message: nested deeper than 64 levels"),
    ("sixty_megabytes", "invalid command message: larger than 48 MiB"),
    ("lone_surrogate_in_the_text", LONE_SURROGATE),
    ("lone_surrogate_escaped", LONE_SURROGATE),
    ("nul_after_the_message", NOT_JSON),
    ("cut_short", NOT_JSON),
    ("array", NOT_AN_OBJECT),
    ("number_posted_as_a_value", NOT_TEXT),
    ("object_posted_as_a_value", NOT_TEXT),
    ("megabyte_command_name", "Command " + "x" * 200 + "\u2026 not found"),
]

LINE_START = re.compile(rb"\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[(ERROR|WARN|INFO)\]\[[a-z_:]+\] ")
FORGED = "[2026-01-01][00:00:00][ERROR][zevrin_ostrel_lib] forged"


def post(app, kind):
    return app.session.execute_async(POST_MESSAGE_SCRIPT, kind, timeout=patience(60))


class BridgeLimitsTest(unittest.TestCase):
    def assert_still_answering(self, app, after):
        reply = app.invoke("get_device_status")
        self.assertTrue(reply.get("ok"), f"after {after}: {reply}")
        self.assertEqual(reply["value"]["deviceCount"], 0, after)

    def test_every_bad_message_is_refused_with_its_reason_and_the_program_goes_on(self):
        with App(self) as app:
            for kind, error in REFUSALS:
                with self.subTest(kind):
                    reply = post(app, kind)
                    self.assertEqual(reply, {"ok": False, "error": error})
                    self.assert_still_answering(app, kind)
            self.assertTrue(app.program_running())

    # A crash would otherwise put the PINs of recent commands on the disk.
    def test_the_program_writes_no_core_dump(self):
        with App(self) as app:
            limits = (Path("/proc") / str(app.program_pid()) / "limits").read_text()
            self.assertRegex(limits, r"\nMax core file size +0 +0 +bytes")

    def test_the_log_shows_control_characters_from_outside_as_escapes(self):
        with App(self) as app:
            message = "page\x00nul \x1b[31mred\r\n" + FORGED + " by the page\tend"
            reply = app.invoke("write_frontend_log", {"level": "error", "message": message})
            self.assertEqual(reply, {"ok": True, "value": None})
            path = "/nonexistent-zevrin-e2e/\x1b[31m\n" + FORGED + " by a path.bin"
            reply = app.invoke("save_binary_file", {"filePath": path, "dataBase64": "AAEC"})
            self.assertFalse(reply.get("ok"), reply)
            app.end_session()

            log = next((app.root / "data").glob("*/logs/app.log")).read_bytes()
            lines = log.split(b"\n")
            self.assertEqual(lines[-1], b"", "the log ends with a line feed")
            for line in lines[:-1]:
                self.assertRegex(line, LINE_START)
                self.assertIsNone(re.search(rb"[\x00-\x1f\x7f]", line), line)
            self.assertIn(b"[ERROR][zevrin_ostrel_lib::app_log] [frontend] page\\x00nul \\x1B[31mred | "
                          + FORGED.encode() + b" by the page\\tend\n", log)
            # The save's failure line quotes the path, when the refusal names it at all; it can
            # show only escaped, and the checks above keep it from forging a line of its own.
            if b" by a path.bin" in log:
                self.assertIn(b"\\x1B[31m\\n" + FORGED.encode() + b" by a path.bin", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
