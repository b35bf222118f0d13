"""Tests of a dev page: a page under frontend/dev that shows part of the front end over its fake
back end, served by Vite's dev server and opened in WebKit's MiniBrowser. The page answers the
front end's commands as the test tells it through one object on `window`; the test lays the page
out at the window's sizes in both languages, photographs it and collects what is cut off or
drawn over something else."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.request
from pathlib import Path

from . import clicking
from .layout import layout_problems
from .processes import REDUCED_MOTION_SETTINGS, free_local_port, start_session, stop_process_group
from .waiting import patience, wait_until

REPOSITORY = Path(__file__).resolve().parents[3]
FRONTEND = REPOSITORY / "frontend"
MINIBROWSER = Path(os.environ.get("ZO_E2E_MINIBROWSER") or "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
SIZES = [(1200, 680), (800, 600)]
LANGUAGES = ["ja", "en"]
SERVER_TIMEOUT = patience(20)
SESSION_TIMEOUT = patience(40)
WAIT = patience(10)

RUNNING_TRANSITIONS_SCRIPT = """
return document.getAnimations().filter((animation) => animation.playState === 'running' &&
  animation.effect !== null && animation.effect.getComputedTiming().endTime !== Infinity).length;
"""
CALL_SCRIPT = """
const [pageObject, method, args, done] = arguments;
Promise.resolve(window[pageObject][method](...args)).then(() => done(true), (error) => done(String(error)));
"""
# WebDriver's code of the Enter key.
ENTER = "\ue007"
SHOWN_SCRIPT = """
const element = document.querySelector(arguments[0]);
return element !== null && element.getClientRects().length > 0;
"""


def selector(test_id):
    return f'[data-testid="{test_id}"]'


class DevServer:
    """Vite's dev server for the front end on a free local port."""

    def __init__(self, page, log_file):
        self.page = page
        self.port = free_local_port()
        # Test files run side by side, each with a server of its own; Vite's lock would let
        # only one run per project.
        self.process = subprocess.Popen(
            ["npx", "vite", "--port", str(self.port), "--strictPort", "--host", "127.0.0.1", "--bypass-lock"],
            cwd=FRONTEND, stdin=subprocess.DEVNULL, stdout=log_file, stderr=subprocess.STDOUT,
            start_new_session=True)
        wait_until(self._answers, f"Vite's dev server on port {self.port}", SERVER_TIMEOUT)

    def _answers(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"Vite ended with status {self.process.returncode}")
        with urllib.request.urlopen(self.url("ja"), timeout=2.0) as response:
            return response.status == 200

    def url(self, language):
        return f"http://127.0.0.1:{self.port}/dev/{self.page}?lang={language}"

    def stop(self):
        stop_process_group(self.process)


class DevPageTest(unittest.TestCase):
    """One browser session on one dev page for the whole class. A subclass names the page
    (PAGE, under frontend/dev), the object the page puts on `window` (PAGE_OBJECT), the prefix of
    its screenshots and the layout problems it has on purpose."""

    PAGE = None
    PAGE_OBJECT = None
    SCREENSHOT_PREFIX = None
    ACCEPTED_PROBLEMS = ()

    @classmethod
    def setUpClass(cls):
        for needed in (MINIBROWSER, FRONTEND / "node_modules"):
            if not needed.exists():
                raise unittest.SkipTest(f"{needed} is missing")
        cls.screenshots = Path(os.environ.get("ZO_E2E_SCREENSHOTS") or REPOSITORY / "build/e2e-screenshots")
        cls.screenshots.mkdir(parents=True, exist_ok=True)
        for old in cls.screenshots.glob(f"{cls.SCREENSHOT_PREFIX}-*.png"):
            old.unlink()
        logs = Path(os.environ.get("ZO_E2E_LOGS") or REPOSITORY / "build/e2e-logs")
        logs.mkdir(parents=True, exist_ok=True)
        cls.log = open(logs / f"{cls.SCREENSHOT_PREFIX}-page.log", "wb")
        cls.server = DevServer(cls.PAGE, cls.log)
        webdriver = os.environ.get("ZO_E2E_WEBDRIVER") or shutil.which("WebKitWebDriver")
        capabilities = {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": str(MINIBROWSER), "args": ["--automation"]}}}
        cls.config = tempfile.TemporaryDirectory(prefix="zo-e2e-config-")
        cls.driver, cls.session = start_session(webdriver, cls.browser_environment(Path(cls.config.name)), cls.log,
                                                capabilities, SESSION_TIMEOUT)
        cls.session.set_timeouts(script_ms=int(patience(30) * 1000))
        cls.problems = []

    @classmethod
    def browser_environment(cls, config):
        """The browser's environment: the desktop asks for reduced motion, so that the page draws
        no fades and slides and every state can be photographed as soon as it is drawn (a running
        countdown never lets the fades end)."""
        environment = dict(os.environ)
        environment["XDG_CONFIG_HOME"] = str(config)
        (config / "gtk-3.0").mkdir()
        (config / "gtk-3.0" / "settings.ini").write_text(REDUCED_MOTION_SETTINGS, encoding="utf-8")
        return environment

    @classmethod
    def tearDownClass(cls):
        try:
            cls.session.delete()
        finally:
            cls.driver.stop()
            cls.server.stop()
            cls.log.close()
            cls.config.cleanup()

    def load(self, language, size):
        """A fresh page in the language, its viewport at the size (the browser's own bars aside)."""
        self.session.call("POST", "/url", {"url": self.server.url(language)})
        # The page mounts once the texts of its screens and dialogs are in.
        wait_until(lambda: self.session.execute(
            f"return Boolean(window.{self.PAGE_OBJECT}) && Boolean(document.querySelector('#app').__vue_app__);"),
            "the page", WAIT)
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
        self.assertIs(self.session.execute_async(CALL_SCRIPT, self.PAGE_OBJECT, method, list(args)), True, method)

    def shown(self, test_id):
        return self.session.execute(SHOWN_SCRIPT, selector(test_id))

    def wait_shown(self, test_id):
        wait_until(lambda: self.shown(test_id), f"{test_id} to be shown", WAIT)

    def click(self, test_id):
        self.wait_shown(test_id)
        self.click_at(selector(test_id))

    def click_at(self, css):
        clicking.click(self.session, css)

    def type_into(self, test_id, text):
        self.wait_shown(test_id)
        clicking.type_text(self.session, selector(test_id), text)

    def shoot(self, name, region, language, size):
        """The window as <screenshots>/<prefix>-<name>-<language>-<w>x<h>.png, once the fades are
        over, and the layout problems of the region noted."""
        wait_until(lambda: self.session.execute(RUNNING_TRANSITIONS_SCRIPT) == 0, "the fades to end", WAIT)
        png = self.session.settled_png()
        (self.screenshots / f"{self.SCREENSHOT_PREFIX}-{name}-{language}-{size[0]}x{size[1]}.png").write_bytes(png)
        for problem in layout_problems(self, [selector(region)]):
            if problem not in self.ACCEPTED_PROBLEMS:
                self.problems.append(f"{name} in {language} at {size[0]}x{size[1]}: {problem}")
