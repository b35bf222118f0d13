"""The fingerprint and reset wizard dialogs in each of their phases, in WebKit's MiniBrowser over
the front end's fake back end (frontend/dev/key-dialogs.html on Vite's dev server): every phase in
both languages at the window's default and minimum sizes, screenshot and checked for text that is
cut off or drawn over other text. The program's own tests of these dialogs need the key's
fingerprint and reset commands; this one needs only the page."""

import os
import shutil
import subprocess
import time
import unittest
import urllib.request
from pathlib import Path

from zevrin_e2e.layout import layout_problems
from zevrin_e2e.processes import DriverProcess, free_local_port, stop_process_group
from zevrin_e2e.waiting import wait_until
from zevrin_e2e.webdriver import KEYS

REPOSITORY = Path(__file__).resolve().parents[2]
FRONTEND = REPOSITORY / "frontend"
MINIBROWSER = Path(os.environ.get("ZO_E2E_MINIBROWSER") or "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
SIZES = [(1200, 680), (800, 600)]
LANGUAGES = ["ja", "en"]
SERVER_TIMEOUT = 60.0
SESSION_TIMEOUT = 60.0
WAIT = 10.0
# WebDriver's code of the Enter key.
ENTER = "\ue007"

BIO_KEY = {"supportsBio": True, "hasPin": True, "pinRetries": 3, "productName": "BioPass FIDO2 Pro"}
FINGERPRINTS = [{"templateId": "a1b2c3d4", "friendlyName": "右手の人差し指 (Right index finger)"},
                {"templateId": "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "friendlyName": "指紋 2"}]
SENSOR = {"fingerprintKind": "touch", "maxCaptureSamples": 5, "maxNameLength": 0}
MISMATCH = ("シリアル番号が一致しません。別のキーが挿入された可能性があります。\n"
            "安全のため初期化を中止しました。")

TWO_FRAMES_SCRIPT = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""
RUNNING_TRANSITIONS_SCRIPT = """
return document.getAnimations().filter((animation) => animation.playState === 'running' &&
  animation.effect !== null && animation.effect.getComputedTiming().endTime !== Infinity).length;
"""
CALL_SCRIPT = """
const [method, args, done] = arguments;
Promise.resolve(window.keyDialogs[method](...args)).then(() => done(true), (error) => done(String(error)));
"""
SHOWN_SCRIPT = """
const element = document.querySelector(arguments[0]);
return element !== null && element.getClientRects().length > 0;
"""
CLICK_SCRIPT = "document.querySelector(arguments[0]).click();"
# The PIN field draws its show/hide button inside its own box, on purpose.
PIN_TOGGLE_INSIDE_FIELD = "controls overlapping: bio-pin and pin-visibility-toggle"


def selector(test_id):
    return f'[data-testid="{test_id}"]'


def progress(phase, remaining, status=0, message="センサーに指をタッチしてください"):
    return {"phase": phase, "remainingSamples": remaining, "totalSamples": 5, "message": message,
            "sampleStatus": status, "templateId": None}


def reset_progress(step, message=""):
    return {"step": step, "message": message, "targetDeviceName": "BioPass FIDO2 Pro"}


class DevServer:
    """Vite's dev server for the front end on a free local port."""

    def __init__(self, log_file):
        self.port = free_local_port()
        self.process = subprocess.Popen(
            ["npx", "vite", "--port", str(self.port), "--strictPort", "--host", "127.0.0.1"],
            cwd=FRONTEND, stdin=subprocess.DEVNULL, stdout=log_file, stderr=subprocess.STDOUT,
            start_new_session=True)
        wait_until(self._answers, f"Vite's dev server on port {self.port}", SERVER_TIMEOUT)

    def _answers(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"Vite ended with status {self.process.returncode}")
        with urllib.request.urlopen(self.url("ja"), timeout=2.0) as response:
            return response.status == 200

    def url(self, language):
        return f"http://127.0.0.1:{self.port}/dev/key-dialogs.html?lang={language}"

    def stop(self):
        stop_process_group(self.process)


class KeyDialogLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (MINIBROWSER, FRONTEND / "node_modules"):
            if not needed.exists():
                raise unittest.SkipTest(f"{needed} is missing")
        cls.screenshots = Path(os.environ.get("ZO_E2E_SCREENSHOTS") or REPOSITORY / "build/e2e-screenshots")
        cls.screenshots.mkdir(parents=True, exist_ok=True)
        for old in cls.screenshots.glob("key-dialogs-*.png"):
            old.unlink()
        logs = Path(os.environ.get("ZO_E2E_LOGS") or REPOSITORY / "build/e2e-logs")
        logs.mkdir(parents=True, exist_ok=True)
        cls.log = open(logs / "test_key_dialog_layouts.log", "wb")
        cls.server = DevServer(cls.log)
        webdriver = os.environ.get("ZO_E2E_WEBDRIVER") or shutil.which("WebKitWebDriver")
        cls.driver = DriverProcess(webdriver, dict(os.environ), cls.log)
        capabilities = {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": str(MINIBROWSER), "args": ["--automation"]}}}
        cls.session = cls.driver.driver.new_session(capabilities, timeout=SESSION_TIMEOUT)
        cls.session.set_timeouts(script_ms=30000)
        cls.problems = []

    @classmethod
    def tearDownClass(cls):
        try:
            cls.session.delete()
        finally:
            cls.driver.stop()
            cls.server.stop()
            cls.log.close()

    # The page

    def load(self, language, size):
        """A fresh page in the language, its viewport at the size (the browser's own bars aside)."""
        self.session.call("POST", "/url", {"url": self.server.url(language)})
        wait_until(lambda: self.session.execute("return Boolean(window.keyDialogs);"), "the page", WAIT)
        width, height = size
        for _ in range(3):
            inner = self.session.execute("return [innerWidth, innerHeight];")
            if inner == [width, height]:
                return
            rect = self.session.window_rect()
            self.session.set_window_size(rect["width"] + width - inner[0], rect["height"] + height - inner[1])
            time.sleep(0.2)
        self.assertEqual(self.session.execute("return [innerWidth, innerHeight];"), [width, height])

    def call(self, method, *args):
        self.assertIs(self.session.execute_async(CALL_SCRIPT, method, list(args)), True, method)

    def shown(self, test_id):
        return self.session.execute(SHOWN_SCRIPT, selector(test_id))

    def wait_shown(self, test_id):
        wait_until(lambda: self.shown(test_id), f"{test_id} to be shown", WAIT)

    def click(self, test_id):
        self.wait_shown(test_id)
        self.session.find(selector(test_id)).click()

    def type_into(self, test_id, text):
        self.session.find(selector(test_id)).click()
        self.session.press_keys(list(text))

    def shoot(self, name, region, language, size):
        """The window as <screenshots>/key-dialogs-<name>-<language>-<w>x<h>.png, once the fades
        are over, and the layout problems of the dialog noted."""
        wait_until(lambda: self.session.execute(RUNNING_TRANSITIONS_SCRIPT) == 0, "the fades to end", WAIT)
        self.session.execute_async(TWO_FRAMES_SCRIPT)
        png = self.session.screenshot_png()
        (self.screenshots / f"key-dialogs-{name}-{language}-{size[0]}x{size[1]}.png").write_bytes(png)
        for problem in layout_problems(self, [selector(region)]):
            if problem == PIN_TOGGLE_INSIDE_FIELD:
                continue
            self.problems.append(f"{name} in {language} at {size[0]}x{size[1]}: {problem}")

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
        self.session.execute(CLICK_SCRIPT, selector("bio-row-edit"))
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
