"""The key inventory in the real program with a software key plugged: the Key Management tab with
the connected key, the register dialog opened from it and closed from the keyboard, each laid out
at the window's default and minimum sizes in both languages. Every state of the screen and its
dialogs with a ledger behind them is checked over the front end's fake back end by
test_ledger_layouts.py."""

import unittest

from key_dialogs import check_everywhere, press, start_with_key, wait_text
from test_frame import click, wait_gone, wait_shown
from zevrin_e2e import App
from zevrin_e2e.webdriver import KEYS


class InventoryTest(unittest.TestCase):
    def test_the_inventory_shows_the_key_and_opens_the_register_dialog(self):
        with App(self) as app:
            start_with_key(app, "ledger", "ctap21", "E2E Ledger Key", "CTAP 2.1")
            click(app, "tab-inventory")
            wait_shown(app, "screen-inventory", "the Key Management screen")
            wait_text(app, "connected-key-name", "E2E Ledger Key")
            check_everywhere(self, app, "screen-inventory", "inventory")

            click(app, "inventory-register")
            wait_shown(app, "key-register-dialog", "the register dialog")
            app.wait_for_transitions()
            check_everywhere(self, app, "key-register-dialog", "inventory-register")
            press(app, KEYS["Escape"])
            wait_gone(app, "key-register-dialog", "Escape to close the register dialog")


if __name__ == "__main__":
    unittest.main(verbosity=2)
