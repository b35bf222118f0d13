"""The raw CTAP console in the real program, developer mode switched on from the keyboard: a
getInfo sent to a software key through the console, its status, its decoded members and its
packet trace, in both languages, and the command kept in the history across a restart."""

import unittest

from test_dashboard import choose_language_behind_dialog as set_language
from test_frame import click, open_dev_tools, pass_first_start, shot, wait_shown
from zevrin_e2e import App


def packet_headings(app):
    return [text.splitlines()[0] for text in app.texts('[data-testid="console-packet"]')]


class CtapConsoleTest(unittest.TestCase):
    def test_a_get_info_through_the_console_with_its_trace(self):
        first = App(self, keep_folders=True)
        with first as app:
            app.plug("desk")
            pass_first_start(app)
            open_dev_tools(app)
            app.wait_until(lambda: not app.texts('[data-testid="console-key-required"]'), "the key to be connected")
            self.assertEqual(app.text_of("console-payload-count"), "Payload: 1 bytes")

            app.click('[data-testid="console-send"]')
            app.wait_until(lambda: app.texts('[data-testid="console-status"]') == ["0x00 CTAP2_OK (成功)"],
                           "the getInfo answer")
            decoded = app.text_of("console-cbor")
            for member in ('"01 (versions)"', '"03 (aaguid)"', '"04 (options)"', '"FIDO_2_1"'):
                self.assertIn(member, decoded)
            self.assertIn("CID: ", app.text_of("console-status-line"))
            shot(app, "console-get-info")

            click(app, "console-view-packets")
            headings = packet_headings(app)
            self.assertEqual(headings[:4], ["TX (Send) - init", "RX (Recv) - init_resp", "TX (Send) - command_init",
                                            "RX (Recv) - response_init"])
            self.assertTrue(all(heading == "RX (Recv) - response_cont" for heading in headings[4:]))
            self.assertGreater(len(headings), 4, "getInfo comes in more than one packet")
            self.assertEqual(app.text_of("console-view-packets"), f"HID Packets ({len(headings)})")
            shot(app, "console-packets")

            set_language(app, "ja")
            app.wait_until(lambda: app.text_of("console-send") == "コマンド送信", "the console in Japanese")
            click(app, "console-view-hexdump")
            self.assertTrue(app.text_of("console-hexdump").startswith("00000000:  00 "))
            shot(app, "console-hexdump-ja")

        with App(self, after=first) as app:
            app.plug("desk")
            wait_shown(app, "tab-dev-console", "developer mode kept across the restart")
            click(app, "tab-dev-console")
            wait_shown(app, "dev-ctap-console", "the CTAP console")
            click(app, "console-view-history")
            rows = app.texts('[data-testid="console-history-row"]')
            self.assertEqual(len(rows), 1)
            self.assertIn("[CBOR]", rows[0])
            shot(app, "console-history-ja")


if __name__ == "__main__":
    unittest.main(verbosity=2)
