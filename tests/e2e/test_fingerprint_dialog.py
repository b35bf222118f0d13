"""The fingerprint dialog in the real program with a software key that has a sensor, opened from
the key dashboard: a key without a PIN sent to the PIN dialog, a wrong PIN refused with the
retries left, a fingerprint enrolled with the guidance and progress shown while the sensor takes
its samples, renamed and removed; and the unsupported view of a key without a sensor. Each view
is photographed in both languages at both window sizes, the enrolment's waiting for a finger at
one size and language per sample."""

import unittest

from key_dialogs import (BACKSPACE, ENTER, LANGUAGES, WINDOW_SIZES, check_at, check_everywhere, open_dialog,
                         open_dialog_of_a_disabled_action, press, set_first_pin, set_language, set_window,
                         start_with_key, type_into, value_of, wait_text)
from test_frame import click, selector, wait_gone, wait_shown
from zevrin_e2e import App

PIN = "1234"
# Found nowhere else in the program's log, so that its absence there means something.
WRONG_PIN = "q7zx"
NAME = "Left thumb"
# 21 bytes of UTF-8: more than the software key keeps, so the program keeps it.
NEW_NAME = "左手の人差し指"
TOO_LOW = 2
# Long enough to photograph the dialog while the sensor waits for the finger, and within the
# 10 seconds a capture may take.
HOLD_MS = 8500
# The begin's sample and four captures, one of them too low: the key wants four good samples.
SAMPLES = [(0, HOLD_MS), (TOO_LOW, HOLD_MS), (0, HOLD_MS), (0, HOLD_MS), (0, HOLD_MS)]
# The window each wait for a finger is photographed in; the too-low sample ends the second.
WAITING_VIEWS = [(size, language) for size in WINDOW_SIZES for language in reversed(LANGUAGES)]
TOO_LOW_TEXTS = {"ja": "指の位置が低すぎます。もう少し中央に置いてください。",
                 "en": "Fingerprint was too low. Please center your finger."}

# Keeps the enrolment as the page draws it: each guidance text, progress value and prompt, in
# order, once each time it changes; and every bio-enroll-progress event the page receives.
RECORD_ENROLMENT_SCRIPT = """
const seen = window.__e2eEnrolment = { feedback: [], percent: [], prompt: [], events: [] };
const note = (list, value) => { if (value && list[list.length - 1] !== value) list.push(value); };
const read = (id, take) => {
  const element = document.querySelector(`[data-testid="${id}"]`);
  return element && take(element);
};
new MutationObserver(() => {
  note(seen.feedback, read('bio-enrol-feedback', (element) => element.innerText.trim()));
  note(seen.percent, read('bio-enrol-progress', (element) => element.getAttribute('aria-valuenow')));
  note(seen.prompt, read('bio-enrol-prompt', (element) => element.innerText.trim()));
}).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
const deliver = window.__zevrinEmit;
window.__zevrinEmit = (name, payload) => {
  if (name === 'bio-enroll-progress') seen.events.push(payload);
  deliver(name, payload);
};
"""


def enrolment(app):
    return app.session.execute("return window.__e2eEnrolment;")


def waits_for_finger(app):
    """How many times the key has begun to wait for a finger: each capture starts with a
    waiting_touch event of sample status 0."""
    return sum(1 for event in enrolment(app)["events"]
               if event["phase"] == "waiting_touch" and event["sampleStatus"] == 0)


def fingerprint_names(app):
    reply = app.invoke("list_fingerprints", {"pin": PIN})
    if not reply.get("ok"):
        raise AssertionError(f"list_fingerprints failed: {reply}")
    return [entry["friendlyName"] for entry in reply["value"]]


def row_names(app):
    return app.texts(selector("bio-row-name"))


class FingerprintDialogTest(unittest.TestCase):
    def set_pin_from_the_pin_needed_view(self, app):
        open_dialog(app, "fingerprints", "bio-dialog")
        wait_shown(app, "bio-pinNeeded")
        check_everywhere(self, app, "bio-dialog", "bio-pin-needed")
        click(app, "bio-set-pin")
        wait_gone(app, "bio-dialog", "the fingerprint dialog to make way for the PIN dialog")
        set_first_pin(app, PIN)

    def unlock_after_a_wrong_pin(self, app):
        open_dialog(app, "fingerprints", "bio-dialog")
        wait_shown(app, "bio-pin-prompt")
        wait_text(app, "bio-pin-retries", "Retries Left: 8")
        type_into(app, "bio-pin", WRONG_PIN)
        check_everywhere(self, app, "bio-dialog", "bio-pin")
        press(app, ENTER)
        wait_text(app, "bio-alert", "Incorrect PIN. Please check your remaining retry attempts.")
        wait_text(app, "bio-pin-retries", "Retries Left: 7", "the retries read again after the wrong PIN")
        check_everywhere(self, app, "bio-dialog", "bio-pin-wrong")
        type_into(app, "bio-pin", BACKSPACE * 4 + PIN)
        press(app, ENTER)
        wait_shown(app, "bio-empty", "the empty list behind the PIN")
        self.assertEqual(app.text_of("bio-registered-count"), "Registered: 0")
        check_everywhere(self, app, "bio-dialog", "bio-list-empty")

    def enrol_with_guidance(self, app):
        click(app, "bio-add")
        wait_shown(app, "bio-enrol-name")
        type_into(app, "bio-enrol-name", NAME)
        check_everywhere(self, app, "bio-dialog", "bio-enrol-setup")
        app.session.execute(RECORD_ENROLMENT_SCRIPT)
        click(app, "bio-enrol-start")
        for count, (size, language) in enumerate(WAITING_VIEWS, start=1):
            app.wait_until(lambda: waits_for_finger(app) == count, f"the key to wait for finger {count}",
                           HOLD_MS / 1000 + 5)
            check_at(self, app, "bio-dialog", "bio-enrol-waiting", size, language)
            self.assertEqual(waits_for_finger(app), count, "the sensor took the finger before the photograph was done")
        set_window(app, WINDOW_SIZES[0])
        set_language(app, "en")
        app.wait_until(lambda: shown_list_with(app, NAME), "the list with the new fingerprint", HOLD_MS / 1000 + 10)

        seen = enrolment(app)
        self.assertEqual([event["remainingSamples"] for event in seen["events"]],
                         [4, 3, 3, 3, 3, 2, 2, 1, 1, 0], "the remaining samples the key reported")
        self.assertEqual(seen["percent"], ["0", "25", "50", "75", "100"], "the progress shown")
        self.assertIn(TOO_LOW_TEXTS[WAITING_VIEWS[1][1]], seen["feedback"], "the guidance after the too-low sample")
        self.assertEqual(seen["prompt"][-1], "Fingerprint enrollment complete!")
        self.assertEqual(app.text_of("bio-alert"), f"Fingerprint '{NAME}' enrolled successfully.")
        self.assertEqual(fingerprint_names(app), [NAME])
        check_everywhere(self, app, "bio-dialog", "bio-list-enrolled")

    def rename(self, app):
        app.click(selector("bio-row-edit"))
        wait_shown(app, "bio-name-field")
        self.assertEqual(value_of(app, "bio-name-field"), NAME)
        app.session.execute("const field = document.querySelector(arguments[0]); field.value = '';"
                            "field.dispatchEvent(new Event('input'));", selector("bio-name-field"))
        type_into(app, "bio-name-field", f" {NEW_NAME} ")
        check_everywhere(self, app, "bio-dialog", "bio-rename")
        press(app, ENTER)
        wait_text(app, "bio-alert", NEW_NAME, "the new name as the success message")
        self.assertEqual(row_names(app), [NEW_NAME])
        self.assertEqual(fingerprint_names(app), [NEW_NAME])

    def remove(self, app):
        click(app, "bio-row-delete")
        wait_shown(app, "bio-remove-confirm")
        check_everywhere(self, app, "bio-dialog", "bio-remove-confirm")
        click(app, "bio-remove-confirm-button")
        wait_shown(app, "bio-empty", "the list without the removed fingerprint")
        wait_text(app, "bio-alert", NEW_NAME, "the removed name as the success message")
        self.assertEqual(fingerprint_names(app), [])

    def test_enrol_rename_and_remove_from_the_dashboard(self):
        with App(self) as app:
            start_with_key(app, "bio", "ctap21", "E2E Bio Key", "CTAP 2.1", bio="both", bio_samples=SAMPLES)
            self.set_pin_from_the_pin_needed_view(app)
            self.unlock_after_a_wrong_pin(app)
            self.enrol_with_guidance(app)
            self.rename(app)
            self.remove(app)
            click(app, "bio-close")
            wait_gone(app, "bio-dialog")

            app.end_session()
            log = app.app_log_text()
            self.assertRegex(log, r"\[frontend\] PIN authentication failed: .*0x31 CTAP2_ERR_PIN_INVALID\n",
                             "the wrong PIN's code in the log")
            self.assertNotIn(WRONG_PIN, log)

    def test_a_key_without_a_sensor_shows_the_unsupported_view(self):
        with App(self) as app:
            start_with_key(app, "plain", "ctap21", "E2E Plain Key", "CTAP 2.1")
            open_dialog_of_a_disabled_action(app, "fingerprints", "bio-dialog")
            wait_shown(app, "bio-unsupported")
            self.assertIn("'E2E Plain Key'", app.text_of("bio-unsupported"))
            check_everywhere(self, app, "bio-dialog", "bio-unsupported")


def shown_list_with(app, name):
    return app.session.execute("return document.querySelector(arguments[0]) !== null;", selector("bio-list-view")) \
        and row_names(app) == [name]


if __name__ == "__main__":
    unittest.main(verbosity=2)
