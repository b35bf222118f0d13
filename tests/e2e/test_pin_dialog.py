"""The PIN dialog in the real program with a software key: a first PIN set, a wrong current PIN
refused with the retries that are left, the PIN changed, and the dialog closed from the
keyboard; the dialog is opened from the key dashboard."""

import unittest

from key_dialogs import BACKSPACE, ENTER, check_everywhere, open_dialog, press, start_with_key, type_into, wait_text
from test_frame import selector, shown, wait_gone
from zevrin_e2e import App
from zevrin_e2e.webdriver import KEYS


def dialog_title(app):
    return app.texts(f'{selector("pin-dialog")} h2')[0]


class PinDialogTest(unittest.TestCase):
    def test_set_a_pin_refuse_a_wrong_one_and_change_it(self):
        with App(self) as app:
            start_with_key(app, "pin", "ctap21", "E2E PIN Key", "CTAP 2.1")

            open_dialog(app, "pin", "pin-dialog")
            self.assertEqual(dialog_title(app), "Set New PIN")
            self.assertFalse(shown(app, "pin-current"))
            type_into(app, "pin-new", "123")
            wait_text(app, "pin-inline-message", "PIN must be at least 4 characters.")
            self.assertIsNotNone(app.find(selector("pin-submit")).attribute("disabled"))
            check_everywhere(self, app, "pin-dialog", "pin-set")

            type_into(app, "pin-new", "4")
            type_into(app, "pin-confirm", "1234")
            press(app, ENTER)
            wait_text(app, "pin-alert", "PIN configured successfully.")
            wait_gone(app, "pin-dialog", "the dialog to close after its success")
            self.assertTrue(app.invoke("get_device_info")["value"]["hasPin"])

            open_dialog(app, "pin", "pin-dialog")
            self.assertEqual(dialog_title(app), "Change PIN")
            wait_text(app, "pin-dialog-retries", "Retries Left: 8")
            type_into(app, "pin-current", "0000")
            type_into(app, "pin-new", "5678")
            type_into(app, "pin-confirm", "5678")
            press(app, ENTER)
            wait_text(app, "pin-alert", "Incorrect PIN. Please check your remaining retry attempts.")
            wait_text(app, "pin-dialog-retries", "Retries Left: 7", "the retries read again after the wrong PIN")
            check_everywhere(self, app, "pin-dialog", "pin-change-wrong-pin")

            type_into(app, "pin-current", BACKSPACE * 4 + "1234")
            press(app, ENTER)
            wait_text(app, "pin-alert", "PIN changed successfully.")
            wait_gone(app, "pin-dialog")
            listed = app.invoke("list_passkeys", {"pin": "5678"})
            self.assertTrue(listed.get("ok"), listed)

            open_dialog(app, "pin", "pin-dialog")
            press(app, KEYS["Escape"])
            wait_gone(app, "pin-dialog", "Escape to close the dialog")


if __name__ == "__main__":
    unittest.main(verbosity=2)
