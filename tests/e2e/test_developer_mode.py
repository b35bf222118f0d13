"""Developer mode as the back end holds it, in the real program: while it is off the raw console
and the file reader are refused and nothing of them reaches the key; neither a script's key
events, nor a direct call of the unlock, nor the page's stored flag switch it on; the user's own
key presses do, after which the console reaches the key and the file reader still reads only
files dropped on the window; the DEV button switches it off again."""

import tempfile
import unittest
from pathlib import Path

from test_frame import UNLOCK_KEYS, UNLOCK_SEQUENCE, click, open_dev_tools, pass_first_start, tab_ids
from zevrin_e2e import App
from zevrin_e2e.keyboard import type_keys

OFF_TEXT = "開発者モードがオフのため、開発者ツールのコマンドは実行できません"
NOT_TYPED_TEXT = "開発者モードは、ウィンドウでキーシーケンスを実際に入力したときだけ有効にできます"
NOT_DROPPED = 'message: "not a file dropped on the window in this run"'
WINK_REQUEST = {"request": {"commandType": "wink", "payloadHex": ""}}
# CTAPHID_WINK with the bit that marks a message's first report.
WINK = 0x88
# The ten keys as a script can make them: DOM events that no key press of the window caused.
SCRIPT_KEYS = """
for (const key of arguments[0]) {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  window.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true }));
}
"""
SCRIPT_KEY_VALUES = ["Home", "Home", "End", "End", "Insert", "Delete", "Insert", "Delete", "q", "m"]


def winks(app):
    return [frame for frame in app.received_frames("desk") if frame[4] == WINK]


class DeveloperModeTest(unittest.TestCase):
    def assert_developer_tools_refused(self, app, token_file):
        self.assertEqual(app.invoke("execute_ctap_command", WINK_REQUEST), {"ok": False, "error": OFF_TEXT})
        self.assertEqual(app.invoke("dev_read_file_text", {"path": str(token_file)}), {"ok": False, "error": OFF_TEXT})
        self.assertEqual(app.invoke("dev_parse_jwt", {"jwt": "a.b.c"}), {"ok": False, "error": OFF_TEXT})
        self.assertEqual(winks(app), [], "no wink reached the key")

    def test_only_the_users_own_key_presses_switch_developer_mode_on(self):
        with App(self) as app, tempfile.TemporaryDirectory() as folder:
            token_file = Path(folder) / "token.jwt"
            token_file.write_text("eyJhbGciOiJub25lIn0.e30.", encoding="utf-8")
            app.plug("desk", log_frames=True)
            pass_first_start(app)
            self.assertFalse(app.invoke("plugin:devmode|status")["value"])
            self.assert_developer_tools_refused(app, token_file)

            # A script's key events, and WebDriver's, reach the page's listener, which asks the
            # back end; the direct call after them is answered after that request, so all are
            # refused here.
            app.session.execute("document.activeElement && document.activeElement.blur();")
            app.session.execute(SCRIPT_KEYS, SCRIPT_KEY_VALUES)
            app.session.press_keys(UNLOCK_SEQUENCE)
            self.assertEqual(app.invoke("plugin:devmode|unlock"), {"ok": False, "error": NOT_TYPED_TEXT})
            self.assertNotIn("tab-dev-console", tab_ids(app))
            # The page's own flag, set by a script, shows the tab but opens nothing.
            app.session.execute("window.localStorage.setItem('zevrin_dev_mode_enabled', 'true');")
            self.assertFalse(app.invoke("plugin:devmode|status")["value"])
            self.assert_developer_tools_refused(app, token_file)

            open_dev_tools(app)
            self.assertTrue(app.invoke("plugin:devmode|status")["value"])
            self.assertEqual(app.invoke("execute_ctap_command", WINK_REQUEST)["ok"], True)
            self.assertEqual(len(winks(app)), 1, "the console's wink reached the key")
            read = app.invoke("dev_read_file_text", {"path": str(token_file)})
            self.assertFalse(read["ok"])
            self.assertIn(NOT_DROPPED, read["error"])
            self.assertEqual(app.invoke("dev_parse_jwt", {"jwt": "eyJhbGciOiJub25lIn0.e30."})["ok"], True)

            click(app, "tool-dev-mode")
            app.wait_until(lambda: "tab-dev-console" not in tab_ids(app), "the Developer Tools tab to go")
            app.wait_until(lambda: not app.invoke("plugin:devmode|status")["value"], "developer mode off in the back end")
            self.assertEqual(app.invoke("execute_ctap_command", WINK_REQUEST), {"ok": False, "error": OFF_TEXT})
            self.assertEqual(len(winks(app)), 1)

    def test_developer_mode_lasts_across_a_restart_in_the_back_end(self):
        first = App(self, keep_folders=True)
        with first as app:
            pass_first_start(app)
            app.session.execute("document.activeElement && document.activeElement.blur();")
            type_keys(UNLOCK_KEYS)
            app.wait_until(lambda: "tab-dev-console" in tab_ids(app), "the Developer Tools tab")
            self.assertTrue(app.invoke("plugin:devmode|status")["value"])
        config = first.kept_root / "config"
        self.assertEqual([path.read_text() for path in config.glob("*/developer-mode")], ["true"])

        with App(self, after=first) as app:
            app.wait_until(lambda: "tab-dev-console" in tab_ids(app), "developer mode kept across the restart")
            self.assertNotEqual(app.invoke("dev_parse_jwt", {"jwt": "a.b.c"}).get("error"), OFF_TEXT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
