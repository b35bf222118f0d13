"""The reset wizard dialog in the real program with software keys, opened from the key dashboard:
refused while a second key is plugged, then through unplug, replug into another port and touch to
its success view, the key wiped; a cancelled wizard back at the introduction; and a different
key inserted, which ends in the error view with the wizard's text. Each step is photographed in
both languages at both window sizes."""

import unittest

from key_dialogs import check_everywhere, open_dialog, start_with_key, wait_text
from test_frame import click, selector, shown, wait_gone, wait_shown
from zevrin_e2e import App
from zevrin_e2e.waiting import patience

PIN = "1234"
PRODUCT = "E2E Reset Key"
SERIAL = "RK-0001"
# The wizard waits up to a minute for each step and polls for the key every 150 ms; a busy
# machine may take a few seconds to show a step.
STEP_WAIT = patience(15)

STEP_SCRIPT = "return document.querySelector(arguments[0])?.dataset.step ?? null;"


def step_of(app):
    return app.session.execute(STEP_SCRIPT, f'{selector("reset-dialog")} [data-step]')


def wait_step(app, step):
    app.wait_until(lambda: step_of(app) == step, f"the wizard's step {step}", STEP_WAIT)


def start_disabled(app):
    return app.find(selector("reset-start")).attribute("disabled") is not None


def key_info(app):
    reply = app.invoke("get_device_info")
    if not reply.get("ok"):
        raise AssertionError(f"get_device_info failed: {reply}")
    return reply["value"]


class ResetDialogTest(unittest.TestCase):
    def test_unplug_replug_and_touch_reset_the_key(self):
        with App(self) as app:
            start_with_key(app, "port1", "ctap21", PRODUCT, "CTAP 2.1", serial=SERIAL, pin=PIN)
            app.plug("spare", preset="ctap20", product="E2E Spare Key")
            wait_shown(app, "device-selector")
            open_dialog(app, "reset", "reset-dialog")
            wait_text(app, "reset-multiple-keys", "2 security keys are currently connected. To avoid resetting the "
                      "wrong key, remove every key except the one you want to reset before starting.")
            click(app, "reset-consent")
            self.assertTrue(start_disabled(app), "the start with two keys plugged")
            # At 800x600 the introduction scrolls: the photographs show its end, the warning and consent.
            check_everywhere(self, app, "reset-dialog", "reset-two-keys", scrolled_down=True)

            app.unplug("spare")
            wait_gone(app, "reset-multiple-keys", "the warning to go with one key left")
            app.wait_until(lambda: not start_disabled(app), "the start with one key and consent")
            check_everywhere(self, app, "reset-dialog", "reset-intro", scrolled_down=True)
            click(app, "reset-start")
            wait_step(app, "waitingForUnplug")
            self.assertEqual(app.text_of("reset-target-name"), PRODUCT)
            self.assertFalse(shown(app, "dialog-close-cross"), "a close button while the wizard runs")
            check_everywhere(self, app, "reset-dialog", "reset-unplug")

            app.unplug("port1")
            wait_step(app, "waitingForInsert")
            check_everywhere(self, app, "reset-dialog", "reset-insert")
            # Plugged back in, the key is what it was: the same identity and PIN.
            app.plug("port2", product=PRODUCT, serial=SERIAL, pin=PIN)
            wait_step(app, "waitingForTouch")
            check_everywhere(self, app, "reset-dialog", "reset-touch")
            app.touch("port2")
            wait_step(app, "success")
            wait_shown(app, "reset-success")
            check_everywhere(self, app, "reset-dialog", "reset-success")
            self.assertFalse(key_info(app)["hasPin"], "the PIN after the reset")

            click(app, "reset-close")
            wait_gone(app, "reset-dialog")
            app.wait_until(lambda: shown(app, "setup-banner"), "the dashboard of a key without a PIN")

    def test_a_cancelled_wizard_and_a_different_key_inserted(self):
        with App(self) as app:
            start_with_key(app, "desk", "ctap21", PRODUCT, "CTAP 2.1", serial=SERIAL)
            open_dialog(app, "reset", "reset-dialog")
            click(app, "reset-consent")
            click(app, "reset-start")
            wait_step(app, "waitingForUnplug")
            click(app, "reset-abort")
            wait_step(app, "intro")
            app.wait_until(lambda: not start_disabled(app), "the start once the cancelled wizard has ended", STEP_WAIT)
            self.assertTrue(shown(app, "dialog-close-cross"))

            click(app, "reset-start")
            wait_step(app, "waitingForUnplug")
            app.unplug("desk")
            wait_step(app, "waitingForInsert")
            app.plug("other", preset="ctap21", product=PRODUCT, serial="RK-0002")
            wait_step(app, "error")
            app.wait_until(lambda: app.find(selector("reset-retry")).attribute("disabled") is None,
                           "the retry once the wizard has ended", STEP_WAIT)
            error_text = app.session.execute("return document.querySelector(arguments[0]).textContent;",
                                             selector("reset-error-text"))
            self.assertIn("\n", error_text, "the wizard's text with its line breaks")
            check_everywhere(self, app, "reset-dialog", "reset-error")
            click(app, "reset-close")
            wait_gone(app, "reset-dialog")


if __name__ == "__main__":
    unittest.main(verbosity=2)
