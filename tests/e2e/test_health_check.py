"""The key health check in the real program with a software key, opened from the key dashboard:
the PIN typed, the two touch prompts answered, and the report with its findings and remedies.
The introduction, each prompt and the report are photographed in both languages at both window
sizes."""

import unittest

from key_dialogs import ENTER, check_everywhere, press, start_with_key, type_into, wait_text
from test_frame import click, selector, wait_gone, wait_shown
from zevrin_e2e import App
from zevrin_e2e.waiting import patience

PIN = "482915"
PRODUCT = "E2E Health Key"
# The live test waits for each touch; a busy machine may take a few seconds to show a step.
STEP_WAIT = patience(15)

PHASE_SCRIPT = "return document.querySelector(arguments[0])?.dataset.phase ?? null;"


def phase_of(app):
    return app.session.execute(PHASE_SCRIPT, f'{selector("health-check-dialog")} [data-phase]')


def code_of(app, item):
    return app.session.execute("return document.querySelector(arguments[0])?.dataset.code ?? null;",
                               selector(f"health-check-item-{item}"))


class HealthCheckTest(unittest.TestCase):
    def test_a_check_with_pin_and_two_touches_reports_every_item(self):
        with App(self) as app:
            start_with_key(app, "port1", "ctap21", PRODUCT, "CTAP 2.1", pin=PIN, bio="standard")
            wait_shown(app, "health-check-start", "the key dashboard")
            app.open_by_click(selector("health-check-start"), selector("health-check-dialog"), "the health check")
            app.wait_for_transitions()
            self.assertIsNotNone(app.find(selector("health-check-run")).attribute("disabled"), "start without a PIN")
            type_into(app, "health-check-pin", PIN)
            check_everywhere(self, app, "health-check-dialog", "health-check-intro", scrolled_down=True)

            press(app, ENTER)
            wait_shown(app, "health-check-waitingForRegisterTouch", "the first touch prompt")
            self.assertIsNotNone(app.find(selector("health-check-close")).attribute("disabled"), "closing while running")
            check_everywhere(self, app, "health-check-dialog", "health-check-first-touch")
            app.touch("port1")
            wait_shown(app, "health-check-waitingForAuthTouch", "the second touch prompt")
            check_everywhere(self, app, "health-check-dialog", "health-check-second-touch")
            app.touch("port1")

            app.wait_until(lambda: phase_of(app) == "result", "the report", STEP_WAIT)
            self.assertEqual(code_of(app, "liveTest"), "liveOk")
            self.assertEqual(code_of(app, "pinLength"), "pinLengthOk")
            self.assertEqual(code_of(app, "fingerprint"), "fingerprintNone")
            self.assertEqual(code_of(app, "ledgerStatus"), "ledgerEmpty")
            wait_text(app, "health-check-product", PRODUCT)
            check_everywhere(self, app, "health-check-dialog", "health-check-report")
            check_everywhere(self, app, "health-check-dialog", "health-check-report-end", scrolled_down=True)

            # A remedy closes the check and opens the dialog that fixes the finding.
            click(app, "health-check-remedy-fingerprint")
            wait_gone(app, "health-check-dialog")
            wait_shown(app, "bio-dialog", "the fingerprint dialog")


if __name__ == "__main__":
    unittest.main()
