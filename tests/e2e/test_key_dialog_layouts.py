"""The fingerprint and reset wizard dialogs in each of their phases, in WebKit's MiniBrowser over
the front end's fake back end (frontend/dev/key-dialogs.html on Vite's dev server): every phase in
both languages at the window's default and minimum sizes, screenshot and checked for text that is
cut off or drawn over other text. The program's own tests of these dialogs need the key's
fingerprint and reset commands; this one needs only the page."""

import unittest

from zevrin_e2e.dev_page import LANGUAGES, SIZES, WAIT, DevPageTest, selector
from zevrin_e2e.waiting import wait_until
from zevrin_e2e.webdriver import KEYS

# WebDriver's code of the Enter key.
ENTER = "\ue007"

BIO_KEY = {"supportsBio": True, "hasPin": True, "pinRetries": 3, "productName": "BioPass FIDO2 Pro"}
FINGERPRINTS = [{"templateId": "a1b2c3d4", "friendlyName": "右手の人差し指 (Right index finger)"},
                {"templateId": "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "friendlyName": "指紋 2"}]
SENSOR = {"fingerprintKind": "touch", "maxCaptureSamples": 5, "maxNameLength": 0}
MISMATCH = ("シリアル番号が一致しません。別のキーが挿入された可能性があります。\n"
            "安全のため初期化を中止しました。")

# The PIN field draws its show/hide button inside its own box, on purpose.
PIN_TOGGLE_INSIDE_FIELD = "controls overlapping: bio-pin and pin-visibility-toggle"


def progress(phase, remaining, status=0, message="センサーに指をタッチしてください"):
    return {"phase": phase, "remainingSamples": remaining, "totalSamples": 5, "message": message,
            "sampleStatus": status, "templateId": None}


def reset_progress(step, message=""):
    return {"step": step, "message": message, "targetDeviceName": "BioPass FIDO2 Pro"}


class KeyDialogLayoutTest(DevPageTest):
    PAGE = "key-dialogs.html"
    PAGE_OBJECT = "keyDialogs"
    SCREENSHOT_PREFIX = "key-dialogs"
    ACCEPTED_PROBLEMS = (PIN_TOGGLE_INSIDE_FIELD,)

    # The fingerprint dialog

    def open_fingerprints(self, language, size, info=BIO_KEY):
        self.load(language, size)
        self.call("connect", 1, info)
        self.call("answer", "get_pin_retries", info.get("pinRetries"))
        self.call("open", "fingerprints")
        self.wait_shown("bio-dialog")

    def fingerprint_phases(self, language, size):
        shoot = lambda name: self.shoot(name, "bio-dialog", language, size)  # noqa: E731
        self.open_fingerprints(language, size, {"supportsBio": False, "productName": "Plain U2F Key"})
        shoot("bio-unsupported")
        self.open_fingerprints(language, size, {"supportsBio": True, "hasPin": False})
        shoot("bio-pin-needed")

        self.open_fingerprints(language, size)
        self.call("refuse", "list_fingerprints", "PIN_INVALID: PINが正しくありません。")
        self.type_into("bio-pin", "0000")
        self.session.press_keys([ENTER])
        wait_until(lambda: self.session.execute(f"return document.querySelector('{selector('bio-alert')}') !== null;"),
                   "the wrong PIN's message", WAIT)
        shoot("bio-pin-wrong")

        self.call("answer", "list_fingerprints", FINGERPRINTS)
        self.call("answer", "get_bio_sensor_info", SENSOR)
        self.click("bio-unlock")
        self.wait_shown("bio-list-view")
        shoot("bio-list")
        self.click("bio-row-edit")
        self.wait_shown("bio-name-field")
        shoot("bio-rename")
        self.session.press_keys([KEYS["Escape"]])
        self.click("bio-row-delete")
        self.wait_shown("bio-remove-confirm")
        shoot("bio-remove-confirm")
        self.click("bio-remove-cancel")

        self.call("hold", "start_bio_enroll")
        self.click("bio-add")
        self.wait_shown("bio-enrol-name")
        self.session.press_keys(list("Left thumb"))
        shoot("bio-enrol-setup")
        self.click("bio-enrol-start")
        self.call("emit", "bio-enroll-progress", progress("waiting_touch", 5, message="センサーに指を置いてください"))
        self.wait_shown("bio-enrol-prompt")
        shoot("bio-enrol-touch")
        self.call("emit", "bio-enroll-progress", progress("lift_finger", 3, message="一度指を離してから、再度タッチしてください"))
        shoot("bio-enrol-lift")
        self.call("emit", "bio-enroll-progress", progress("waiting_touch", 3, status=5))
        self.wait_shown("bio-enrol-feedback")
        shoot("bio-enrol-feedback")
        self.call("emit", "bio-enroll-progress", progress("completed", 0, message="指紋の登録が完了しました！"))
        self.call("answer", "list_fingerprints", FINGERPRINTS + [{"templateId": "99", "friendlyName": "Left thumb"}])
        self.call("settle", "start_bio_enroll", {"templateId": "99", "friendlyName": "Left thumb"})
        wait_until(lambda: self.session.execute(
            "return document.querySelector('[data-phase]')?.dataset.phase === 'completed';"), "the completed phase", WAIT)
        shoot("bio-enrol-completed")

        self.call("answer", "list_fingerprints", [])
        self.click("bio-reload")
        self.wait_shown("bio-empty")
        shoot("bio-list-empty")

    # The reset wizard

    def open_reset(self, language, size, keys=1):
        self.load(language, size)
        self.call("connect", keys, {})
        self.call("hold", "start_reset_wizard")
        self.call("answer", "cancel_reset", None)
        self.call("open", "reset")
        self.wait_shown("reset-dialog")

    def reset_phases(self, language, size):
        shoot = lambda name: self.shoot(name, "reset-dialog", language, size)  # noqa: E731
        self.open_reset(language, size, keys=2)
        self.click("reset-consent")
        shoot("reset-two-keys")

        self.open_reset(language, size)
        self.click("reset-consent")
        shoot("reset-intro")
        self.click("reset-start")
        self.wait_shown("reset-waitingForUnplug")
        shoot("reset-unplug")
        self.call("emit", "reset-progress", reset_progress("waitingForInsert"))
        self.wait_shown("reset-waitingForInsert")
        shoot("reset-insert")
        self.call("emit", "reset-progress", reset_progress("waitingForTouch"))
        self.wait_shown("reset-waitingForTouch")
        shoot("reset-touch")
        self.call("emit", "reset-progress", reset_progress("success"))
        self.call("settle", "start_reset_wizard", None)
        self.wait_shown("reset-success")
        shoot("reset-success")

        self.open_reset(language, size)
        self.click("reset-consent")
        self.click("reset-start")
        self.call("emit", "reset-progress", reset_progress("error", MISMATCH))
        self.call("fail", "start_reset_wizard", MISMATCH)
        self.wait_shown("reset-error")
        shoot("reset-error")

    def test_every_phase_fits_both_sizes_in_both_languages(self):
        for language in LANGUAGES:
            for size in SIZES:
                with self.subTest(language=language, size=size):
                    self.fingerprint_phases(language, size)
                    self.reset_phases(language, size)
        self.assertEqual(self.problems, [])


if __name__ == "__main__":
    unittest.main()
