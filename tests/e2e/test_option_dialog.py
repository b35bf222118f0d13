"""The authenticator option dialog in the real program with a software CTAP 2.1 key: the minimum
PIN length raised without a PIN and with one, always-UV reached through the PIN dialog it opens
and switched on and off, a PIN change forced, the dialog opened from the key dashboard; and the
unsupported view of a CTAP 2.0 key, whose dashboard button is disabled."""

import unittest

from key_dialogs import (BACKSPACE, ENTER, check_everywhere, front_dialog, open_dialog, open_dialog_of_a_disabled_action,
                         press, start_with_key, type_into, value_of, wait_text)
from test_frame import click, selector, shot, shown, wait_gone, wait_shown
from zevrin_e2e import App

# As long as the minimum raised to 8 below, so that the raise does not itself demand a PIN change.
PIN = "13579024"


class OptionDialogTest(unittest.TestCase):
    def key_info(self, app):
        reply = app.invoke("get_device_info")
        self.assertTrue(reply.get("ok"), reply)
        return reply["value"]

    def set_pin_through_the_pin_dialog(self, app):
        """The PIN dialog in front of the option dialog: the key's raised minimum refuses a short
        PIN, then a long enough one is set and the PIN dialog closes."""
        wait_shown(app, "pin-dialog")
        app.wait_for_transitions()
        self.assertEqual(front_dialog(app), "pin-dialog")
        shot(app, "pin-dialog-over-options")
        type_into(app, "pin-new", PIN[:5])
        type_into(app, "pin-confirm", PIN[:5])
        press(app, ENTER)
        app.wait_until(lambda: "PIN policy" in app.text_of("pin-alert"), "the key's PIN policy to refuse 5 characters")
        type_into(app, "pin-new", PIN[5:])
        type_into(app, "pin-confirm", PIN[5:])
        press(app, ENTER)
        wait_text(app, "pin-alert", "PIN configured successfully.")
        wait_gone(app, "pin-dialog")
        self.assertTrue(shown(app, "config-dialog"), "the option dialog stays open behind the PIN dialog")

    def test_minimum_length_always_uv_and_a_forced_pin_change(self):
        with App(self) as app:
            start_with_key(app, "options", "ctap21", "E2E Option Key", "CTAP 2.1")
            open_dialog(app, "options", "config-dialog")

            self.assertEqual(value_of(app, "config-min-number"), "6")
            self.assertFalse(shown(app, "config-min-pin"))
            wait_shown(app, "config-min-no-pin")
            check_everywhere(self, app, "config-dialog", "options-min-no-pin")
            click(app, "config-min-submit")
            wait_text(app, "config-alert", "Successfully set minimum PIN length to 6 characters.")
            wait_text(app, "config-current-min", "6 characters")
            self.assertEqual(self.key_info(app)["minPinLength"], 6)

            click(app, "config-tab-button-alwaysUv")
            wait_shown(app, "config-uv-pin-notice")
            self.assertIsNotNone(app.find(selector("config-uv-submit")).attribute("disabled"))
            check_everywhere(self, app, "config-dialog", "options-uv-no-pin")
            click(app, "config-open-pin-setup")
            self.set_pin_through_the_pin_dialog(app)

            for state in ("Enabled (Always Enforced)", "Disabled (Relying Party Request)"):
                type_into(app, "config-uv-pin", PIN)
                press(app, ENTER)
                wait_text(app, "config-uv-status", state)
                if self.key_info(app)["alwaysUv"]:
                    check_everywhere(self, app, "config-dialog", "options-uv-on")
            self.assertFalse(self.key_info(app)["alwaysUv"])

            click(app, "config-tab-button-minPinLength")
            self.assertEqual(value_of(app, "config-min-number"), "7")
            type_into(app, "config-min-number", BACKSPACE + "8")
            type_into(app, "config-min-pin", PIN)
            check_everywhere(self, app, "config-dialog", "options-min-with-pin")
            press(app, ENTER)
            wait_text(app, "config-alert", "Successfully set minimum PIN length to 8 characters.")
            wait_text(app, "config-current-min", "8 characters")
            self.assertEqual(value_of(app, "config-min-number"), "9")
            self.assertEqual(self.key_info(app)["minPinLength"], 8)

            click(app, "config-tab-button-forceChangePin")
            wait_text(app, "config-force-status", "Not Required (Normal)")
            type_into(app, "config-force-pin", PIN)
            press(app, ENTER)
            wait_text(app, "config-force-status", "PIN Change Required")
            wait_shown(app, "config-force-active-notice")
            self.assertIsNotNone(app.find(selector("config-force-submit")).attribute("disabled"))
            self.assertTrue(self.key_info(app)["forcePinChange"])
            check_everywhere(self, app, "config-dialog", "options-force-active")

            # With a change pending the key takes no PIN for anything else.
            click(app, "config-tab-button-alwaysUv")
            type_into(app, "config-uv-pin", PIN)
            press(app, ENTER)
            app.wait_until(lambda: "requires a PIN change" in app.text_of("config-alert"), "the forced-change message")

            click(app, "config-close")
            wait_gone(app, "config-dialog")

    def test_a_key_without_authenticator_config_shows_the_unsupported_view(self):
        with App(self) as app:
            start_with_key(app, "old", "ctap20", "E2E CTAP 2.0 Key", "CTAP 2.0")
            open_dialog_of_a_disabled_action(app, "options", "config-dialog")
            wait_shown(app, "config-unsupported")
            self.assertEqual(app.texts('[data-testid="config-dialog"] [role="tab"]'), [])
            check_everywhere(self, app, "config-dialog", "options-unsupported")


if __name__ == "__main__":
    unittest.main(verbosity=2)
