"""Layout tests of a front-end dev page (frontend/dev/<page>.html) in WebKit's MiniBrowser, on
Vite's dev server and over the front end's fake back end: the page in each language at the window's
default and minimum sizes, driven through the controls object the page puts on `window`,
photographed and checked for text that is cut off or drawn over other text. Such a test needs the
front end only, not the program."""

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

REPOSITORY = Path(__file__).resolve().parents[3]
FRONTEND = REPOSITORY / "frontend"
MINIBROWSER = Path(os.environ.get("ZO_E2E_MINIBROWSER") or "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
SIZES = [(1200, 680), (800, 600)]
LANGUAGES = ["ja", "en"]
SERVER_TIMEOUT = 60.0
SESSION_TIMEOUT = 60.0
WAIT = 10.0
# WebDriver's code of the Enter key.
ENTER = "\ue007"

TWO_FRAMES_SCRIPT = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""
RUNNING_TRANSITIONS_SCRIPT = """
return document.getAnimations().filter((animation) => animation.playState === 'running' &&
  animation.effect !== null && animation.effect.getComputedTiming().endTime !== Infinity).length;
"""
CALL_SCRIPT = """
const [controls, method, args, done] = arguments;
Promise.resolve(window[controls][method](...args)).then(() => done(true), (error) => done(String(error)));
"""
SHOWN_SCRIPT = """
const element = document.querySelector(arguments[0]);
return element !== null && element.getClientRects().length > 0;
"""
CLICK_SCRIPT = "document.querySelector(arguments[0]).click();"
# WebKit's driver does not scroll a dialog's own scrolling area to what it clicks.
SCROLL_INTO_VIEW_SCRIPT = "document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });"


def selector(test_id):
    return f'[data-testid="{test_id}"]'


class DevServer:
    """Vite's dev server for the front end on a free local port."""

    def __init__(self, log_file, page):
        self.page = page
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
        return f"http://127.0.0.1:{self.port}/dev/{self.page}.html?lang={language}"

    def stop(self):
        stop_process_group(self.process)


class DevPageTest(unittest.TestCase):
    """A subclass names its PAGE (the file under frontend/dev/ without .html) and CONTROLS (the
    name of the page's object on `window`); screenshots are called <PAGE>-<name>-<lang>-<w>x<h>.png
    and the layout problems found are gathered in `problems`."""

    PAGE = None
    CONTROLS = None

    @classmethod
    def setUpClass(cls):
        for needed in (MINIBROWSER, FRONTEND / "node_modules"):
            if not needed.exists():
                raise unittest.SkipTest(f"{needed} is missing")
        cls.screenshots = Path(os.environ.get("ZO_E2E_SCREENSHOTS") or REPOSITORY / "build/e2e-screenshots")
        cls.screenshots.mkdir(parents=True, exist_ok=True)
        for old in cls.screenshots.glob(f"{cls.PAGE}-*.png"):
            old.unlink()
        logs = Path(os.environ.get("ZO_E2E_LOGS") or REPOSITORY / "build/e2e-logs")
        logs.mkdir(parents=True, exist_ok=True)
        cls.log = open(logs / f"dev-page-{cls.PAGE}.log", "wb")
        cls.server = DevServer(cls.log, cls.PAGE)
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

    def load(self, language, size):
        """A fresh page in the language, its viewport at the size (the browser's own bars aside)."""
        self.session.call("POST", "/url", {"url": self.server.url(language)})
        wait_until(lambda: self.session.execute(f"return Boolean(window.{self.CONTROLS});"), "the page", WAIT)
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
        self.assertIs(self.session.execute_async(CALL_SCRIPT, self.CONTROLS, method, list(args)), True, method)

    def shown(self, test_id):
        return self.session.execute(SHOWN_SCRIPT, selector(test_id))

    def wait_shown(self, test_id):
        wait_until(lambda: self.shown(test_id), f"{test_id} to be shown", WAIT)

    def click(self, test_id):
        self.wait_shown(test_id)
        self.click_at(selector(test_id))

    def click_at(self, css):
        self.session.execute(SCROLL_INTO_VIEW_SCRIPT, css)
        self.session.find(css).click()

    def type_into(self, test_id, text):
        self.click(test_id)
        self.session.press_keys(list(text))

    def shoot(self, name, region, language, size, allowed=()):
        """The window as <screenshots>/<PAGE>-<name>-<language>-<w>x<h>.png, once the fades are
        over, and the layout problems of the region noted, but for those `allowed`."""
        wait_until(lambda: self.session.execute(RUNNING_TRANSITIONS_SCRIPT) == 0, "the fades to end", WAIT)
        self.session.execute_async(TWO_FRAMES_SCRIPT)
        png = self.session.screenshot_png()
        (self.screenshots / f"{self.PAGE}-{name}-{language}-{size[0]}x{size[1]}.png").write_bytes(png)
        for problem in layout_problems(self, [selector(region)]):
            if problem not in allowed:
                self.problems.append(f"{name} in {language} at {size[0]}x{size[1]}: {problem}")
