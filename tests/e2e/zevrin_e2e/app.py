"""One run of the real program under WebDriver, with its own folders and software keys.

    with App(self) as app:   # in a unittest.TestCase
        app.plug("desk", preset="ctap21", product="Desk Key")
        app.wait_until(lambda: app.text_of("device-count") == "1", "one key listed")
        app.screenshot("plugged")

Paths come from the environment the runner (tests/e2e/run) sets: ZO_E2E_PROGRAM (the program),
ZO_E2E_SOFTKEY (the key program), ZO_E2E_SCREENSHOTS and ZO_E2E_LOGS (output folders), and
ZO_E2E_WEBDRIVER (WebKitWebDriver, found on PATH by default). Everything started is stopped and
the temporary folders are removed when the block ends, also when it fails."""

import json
import os
import re
import shutil
import sys
import tempfile
import time
from pathlib import Path

from . import clicking
from .processes import REDUCED_MOTION_SETTINGS, KeyProgram, SessionBus, child_pids, start_session
from .waiting import WaitAbandoned, WaitTimeout, patience, wait_until
from .webdriver import TWO_FRAMES_SCRIPT, WebDriverError

# WebKitWebDriver answers POST /session only once the program has started and its window is up;
# a program that does not allow automation never answers, hence the deadline. Each figure is what
# a quiet machine needs, stretched by patience().
SESSION_TIMEOUT = 40.0
PAGE_TIMEOUT = 20.0
SCRIPT_TIMEOUT = 30.0
DEFAULT_WAIT = 10.0
SESSION_END_TIMEOUT = 20.0
# How often a wait makes sure that the program still runs, so that a crash ends it at once.
ALIVE_CHECK_SECONDS = 2.0

# How much of the page text a timeout reports.
PAGE_TEXT_LIMIT = 600

# Sends one command through the page's own bridge (the web view's script message handler) and
# hands back the native reply, { ok, value } or { ok, error }, as the page receives it.
INVOKE_SCRIPT = """
const [cmd, args, done] = arguments;
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zevrin;
if (!handler) { done({ ok: false, error: 'no message handler "zevrin" in the page' }); return; }
handler.postMessage(JSON.stringify({ cmd, args })).then(
  (reply) => done(typeof reply === 'string' ? JSON.parse(reply) : reply),
  (reason) => done({ ok: false, error: 'rejected: ' + String(reason) }));
"""

# Lets the page lay out and paint what changed before a screenshot.
# Transitions and other animations that end by themselves (fades of dialogs and screens), still
# running; endless ones (spinners, pulsing dots) do not count.
RUNNING_TRANSITIONS_SCRIPT = """
return document.getAnimations().filter((animation) => animation.playState === 'running' &&
  animation.effect !== null && animation.effect.getComputedTiming().endTime !== Infinity).length;
"""

# Notes the page's time of the first frame in which the element is drawn.
WATCH_APPEARANCE_SCRIPT = """
const css = arguments[0];
window.__zoAppeared = window.__zoAppeared || {};
delete window.__zoAppeared[css];
const look = () => {
  const element = document.querySelector(css);
  if (element !== null && element.getClientRects().length > 0) window.__zoAppeared[css] = performance.now();
  else requestAnimationFrame(look);
};
requestAnimationFrame(look);
"""
APPEARED_SCRIPT = "return (window.__zoAppeared || {})[arguments[0]] ?? null;"

PAGE_MOUNTED_SCRIPT = """
const root = document.getElementById('app');
return document.readyState === 'complete' && root !== null && root.childElementCount > 0;
"""


class AppError(RuntimeError):
    """The program or its test set-up could not be brought up or driven."""


def _required_file(variable, description):
    value = os.environ.get(variable)
    if not value:
        raise AppError(f"{variable} is not set: run the end-to-end tests through tests/e2e/run ({description})")
    path = Path(value)
    if not os.access(path, os.X_OK):
        raise AppError(f"{description} not found at {path} ({variable}); build the test build first")
    return path


def _output_folder(variable, fallback):
    folder = Path(os.environ.get(variable) or fallback)
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def _file_stem(text):
    return re.sub(r"[^A-Za-z0-9_.-]+", "-", text).strip("-")


def _test_name(test):
    """The name of a unittest.TestCase's run as <file>.<method>; a text is taken as it is."""
    method = getattr(test, "_testMethodName", None)
    if method is None:
        return _file_stem(str(test))
    module = sys.modules.get(type(test).__module__)
    file_stem = Path(getattr(module, "__file__", "") or type(test).__module__).stem
    return _file_stem(f"{file_stem}.{method}")


class App:
    def __init__(self, test, keep_folders=False, after=None, reduced_motion=False, session_bus=False):
        """`test` names the run's screenshots and log: a unittest.TestCase or a text.

        keep_folders: leave the program's folders (data, configuration, the web view's storage)
        in place when the run ends, so that a later App can start the program in them again.
        after: an earlier, ended App of the same test made with keep_folders; this run starts the
        program in its folders (a second start of the program) and numbers its screenshots on
        from that run's.
        session_bus: give the program a D-Bus session bus of this run's own, on which it finds
        an earlier start of the same profile (without one, every start runs on its own)."""
        self.test_name = _test_name(test)
        self.session_bus = session_bus
        self.bus = None
        self.program_environment = None
        self.keep_folders = keep_folders
        self.earlier_run = after
        self.reduced_motion = reduced_motion
        self.program = _required_file("ZO_E2E_PROGRAM", "the program zevrin-ostrel")
        self.key_program = _required_file("ZO_E2E_SOFTKEY", "the key program zevrin-softkey")
        self.webdriver = os.environ.get("ZO_E2E_WEBDRIVER") or shutil.which("WebKitWebDriver")
        if not self.webdriver:
            raise AppError("WebKitWebDriver not found (Debian package webkit2gtk-driver)")
        if not os.environ.get("DISPLAY"):
            raise AppError("no X display: run the end-to-end tests through tests/e2e/run, which uses xvfb-run")
        self.screenshot_folder = _output_folder("ZO_E2E_SCREENSHOTS", "build/e2e-screenshots")
        self.log_folder = _output_folder("ZO_E2E_LOGS", "build/e2e-logs")
        # An earlier run's kept keys are this run's from the start, so that they are unplugged
        # however this run ends.
        self.keys = {} if after is None else after.kept_keys
        self.kept_keys = {}
        self.session = None
        self.driver = None
        self.root = None
        self.kept_root = None
        self.key_folder = None
        self.log_file = None
        self.screenshot_count = 0

    # Life

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close(failed=True)
            raise
        return self

    def __exit__(self, exception_type, exception, traceback):
        self.close(failed=exception_type is not None)
        return False

    def start(self):
        if self.earlier_run is None:
            # Screenshots of an earlier run of this test would mix with this run's.
            for old in self.screenshot_folder.glob(f"{self.test_name}-[0-9][0-9]-*.png"):
                old.unlink()
            # Short, so that the key sockets' paths fit a socket address.
            self.root = Path(tempfile.mkdtemp(prefix="zo-e2e-"))
            self.key_folder = self.root / "keys"
            self.key_folder.mkdir()
            self.log_path = self.log_folder / f"{self.test_name}.log"
            self.log_file = open(self.log_path, "wb")
        else:
            if self.earlier_run.kept_root is None:
                raise AppError("the earlier run kept no folders: make it with keep_folders=True and end it first")
            self.root = self.earlier_run.kept_root
            self.key_folder = self.root / "keys"
            self.screenshot_count = self.earlier_run.screenshot_count
            self.log_path = self.earlier_run.log_path
            self.log_file = open(self.log_path, "ab")
        if self.session_bus:
            self.bus = SessionBus(self.root, self.log_file)
        self.program_environment = self.environment()
        self.driver, self.session = start_session(self.webdriver, self.program_environment, self.log_file,
                                                  self.capabilities(), patience(SESSION_TIMEOUT))
        self.session.set_timeouts(script_ms=int(patience(SCRIPT_TIMEOUT) * 1000))
        self.session_started()
        self.wait_until(lambda: self.session.execute(PAGE_MOUNTED_SCRIPT), "the page to load and mount",
                        patience(PAGE_TIMEOUT))

    def capabilities(self):
        """What POST /session asks for: the program, started with automation allowed."""
        return {
            "alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": str(self.program), "args": ["--automation"]},
            }
        }

    def session_started(self):
        """Runs once the session exists, before the page is waited for; a hook for measurements."""

    def environment(self):
        """The program's environment: its folders in the temporary root, the key folder, X11."""
        environment = dict(os.environ)
        for variable, name in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                               ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            folder = self.root / name
            folder.mkdir(mode=0o700, exist_ok=self.earlier_run is not None)
            environment[variable] = str(folder)
        if self.reduced_motion:
            gtk_settings = self.root / "config" / "gtk-3.0" / "settings.ini"
            gtk_settings.parent.mkdir(exist_ok=True)
            gtk_settings.write_text(REDUCED_MOTION_SETTINGS, encoding="utf-8")
        environment["ZEVRIN_TEST_KEY_DIR"] = str(self.key_folder)
        if self.bus is not None:
            environment["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        environment["GDK_BACKEND"] = "x11"
        # There is no accessibility bus under Xvfb: GTK is not to look for one.
        environment["NO_AT_BRIDGE"] = "1"
        return environment

    def close(self, failed=False):
        """Ends the session, unplugs the keys, stops the driver and the program, removes the
        temporary folders. Each step runs even when an earlier one failed."""
        if failed and self.session is not None:
            try:
                self.screenshot("failure")
            except Exception as error:  # noqa: BLE001 - the original failure matters more
                print(f"no failure screenshot: {error}", file=sys.stderr)
        if self.session is not None:
            try:
                self.end_session()
            except (WebDriverError, AppError) as error:
                print(f"ending the session failed: {error}", file=sys.stderr)
                failed = True
        if failed:
            # No later run will take them.
            self.keys.update(self.kept_keys)
            self.kept_keys.clear()
        for name, key in list(self.keys.items()):
            status = key.stop()
            if status != 0:
                print(f"key program {name} ended with status {status}", file=sys.stderr)
        self.keys.clear()
        if self.driver is not None:
            self.driver.stop()
            self.driver = None
        if self.bus is not None:
            self.bus.stop()
            self.bus = None
        if self.log_file is not None:
            self.log_file.close()
            self.log_file = None
            if failed:
                self._print_log_tail()
        if self.root is not None:
            if self.keep_folders:
                self.kept_root = self.root
            else:
                shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    def end_session(self, timeout=None):
        """DELETE /session, then waits for the program to end: the driver closes its window."""
        timeout = timeout or patience(SESSION_END_TIMEOUT)
        session, self.session = self.session, None
        session.delete(timeout=timeout)
        wait_until(lambda: not self.program_running(), "the program to end with the session", timeout)

    def app_log_text(self):
        """The program's app.log in its temporary data folder, or "" when there is none yet."""
        for log in (self.root / "data").glob("*/logs/app.log"):
            return log.read_text(encoding="utf-8")
        return ""

    def program_running(self):
        """Whether the program the driver started is still running (a child of the driver)."""
        return bool(child_pids(self.driver.process.pid))

    def program_pid(self):
        """The pid of the program the driver started: the driver's one running child."""
        running = child_pids(self.driver.process.pid)
        if len(running) != 1:
            raise AppError(f"expected the program as the driver's one child, found {running}")
        return running[0]

    def _print_log_tail(self, lines=60):
        text = self.log_path.read_text(errors="replace").splitlines()
        print(f"--- last lines of {self.log_path} (WebKitWebDriver, the program, the keys) ---", file=sys.stderr)
        for line in text[-lines:]:
            print(line, file=sys.stderr)

    # Keys

    def plug(self, name, preset="ctap21", product=None, vid=None, pid=None, serial=None, pin=None, bio=None,
             bio_samples=None, passkeys=None, request_log=None, log_frames=False):
        """Starts a software key and waits until it can be enumerated. pin: the key's PIN; bio:
        a fingerprint sensor answering "standard", "preview" or "both" bio-enrollment commands;
        bio_samples: what its first captures find, as (sample status, milliseconds until the
        finger is read) pairs (later captures find a good sample at once); passkeys:
        discoverable credentials the key starts with, as dicts of rpId, rpName, userName,
        userDisplayName; request_log: a file the key writes, once unplugged, with the CTAP2
        requests it received (a JSON list of objects with "command", and for makeCredential
        "clientDataHash" in hex and "excludeList", the number of ids); log_frames: the key
        writes down every report it receives (received_frames)."""
        if name in self.keys:
            raise AppError(f"key {name} is plugged already")
        options = {"product": product, "vid": None if vid is None else f"{vid:04x}",
                   "pid": None if pid is None else f"{pid:04x}", "serial": serial, "pin": pin, "bio": bio,
                   "request-log": request_log}
        if bio_samples is not None:
            options["bio-samples"] = ",".join(f"{status}@{ms}" for status, ms in bio_samples)
        if passkeys is not None:
            # Beside the key folder: the program reads every .json file in it as a key.
            passkey_file = self.root / f"{name}-passkeys.json"
            passkey_file.write_text(json.dumps(passkeys), encoding="utf-8")
            options["passkeys"] = passkey_file
        if log_frames:
            options["frame-log"] = self._frame_log(name)
        self.keys[name] = KeyProgram(self.key_program, self.key_folder, name, preset, options, self.log_file)

    def _frame_log(self, name):
        # Beside the key folder, like the passkey files.
        return self.root / f"{name}-frames.log"

    def received_frames(self, name):
        """The 64-byte reports the key plugged with log_frames received so far, in order."""
        log = self._frame_log(name)
        if not log.exists():
            return []
        return [bytes.fromhex(line) for line in log.read_text(encoding="ascii").splitlines()]

    def keep_plugged(self, name):
        """Leaves the key's program running when this run ends: the later run of the same test
        (keep_folders, after=) takes it, so the key stays plugged, with what it stores, while the
        program restarts. That run unplugs it when it ends."""
        self.kept_keys[name] = self.keys.pop(name)

    def unplug(self, name):
        """Stops the key's program; the key disappears from enumeration. Plugging it in again is
        plug() once more, under the same name or another (another port); the key comes back as it
        left the factory."""
        status = self.keys.pop(name).stop()
        if status != 0:
            raise AppError(f"key program {name} ended with status {status}")

    def touch(self, name):
        """The user touches the key: it serves the request waiting for a touch, or the next one."""
        self.keys[name].touch()

    # The page

    def invoke(self, command, args=None):
        """Runs a command through the page's bridge: the reply dict, {ok, value} or {ok, error}."""
        return self.session.execute_async(INVOKE_SCRIPT, command, args or {}, timeout=patience(SCRIPT_TIMEOUT) + 5)

    def find(self, css):
        return self.session.find(css)

    # WebKitWebDriver's Get Element Text answers "" (and Is Displayed false) for an element with
    # Tailwind's `truncate` class (overflow hidden, ellipsis, no wrap) although it is on screen,
    # so texts are read as the page renders them: innerText, trimmed.

    def text_of(self, test_id):
        """The rendered text of the element with this data-testid; WebDriverError if none."""
        texts = self.texts(f'[data-testid="{test_id}"]')
        if not texts:
            raise WebDriverError("no such element", f'no element with data-testid="{test_id}"', "text_of")
        return texts[0]

    def texts(self, css):
        """The rendered texts of every element matching the selector, in document order."""
        return self.session.execute(
            "return [...document.querySelectorAll(arguments[0])].map((element) => element.innerText.trim());", css
        )

    def patience(self, seconds):
        """`seconds`, a quiet machine's figure, as a limit on this machine (waiting.patience)."""
        return patience(seconds)

    def click(self, css, description=None):
        """Clicks the element as a user does, once the click can land on it (clicking.click);
        answers the page's time of the click in milliseconds."""
        return clicking.click(self.session, css, description)

    def type_into(self, css, text, replace=False):
        """Clicks the field and types `text` at its end, or in place of its text when `replace`,
        checking that each key arrives (clicking.type_text)."""
        clicking.type_text(self.session, css, text, replace)

    def open_by_click(self, button_css, opened_css, description):
        """Clicks the button and waits until what it opens is drawn; answers the milliseconds from
        the click to the first frame that draws it, as the page measures them, and notes them in
        <logs>/openings (test, what opened, milliseconds) for the record of how quickly the
        program answers."""
        self.session.execute(WATCH_APPEARANCE_SCRIPT, opened_css)
        clicked_at = self.click(button_css)
        appeared_at = self.wait_until(lambda: self.session.execute(APPEARED_SCRIPT, opened_css),
                                      f"{description} to open")
        milliseconds = round(appeared_at - clicked_at)
        with open(self.log_folder / "openings", "a", encoding="utf-8") as openings:
            openings.write(f"{self.test_name}\t{description}\t{milliseconds}\n")
        return milliseconds

    def choose(self, select_css, value):
        """Picks the option with this value in the drop-down (clicking.choose)."""
        clicking.choose(self.session, select_css, value)

    def wait_until(self, condition, description, timeout=None):
        """wait_until, ended at once if the program stops, with what the page shows added to a
        timeout's message. `timeout` is a limit already stretched by patience(); by default
        patience(DEFAULT_WAIT)."""
        timeout = timeout or patience(DEFAULT_WAIT)
        next_check = [time.monotonic() + ALIVE_CHECK_SECONDS]

        def checked():
            failure, value = None, None
            try:
                value = condition()
            except Exception as error:  # noqa: BLE001 - "not yet", unless the program is gone
                failure = error
            if not value and time.monotonic() >= next_check[0]:
                next_check[0] = time.monotonic() + ALIVE_CHECK_SECONDS
                if self.driver is not None and not self.program_running():
                    raise WaitAbandoned(f"the program ended while waiting for {description}")
            if failure is not None:
                raise failure
            return value

        try:
            return wait_until(checked, description, timeout)
        except WaitTimeout as timeout_error:
            try:
                shown = self.session.execute("return document.body.innerText;")
            except WebDriverError as error:
                shown = f"(page text unavailable: {error})"
            raise WaitTimeout(f"{timeout_error}\npage text: {shown[:PAGE_TEXT_LIMIT]!r}") from None

    def wait_for_animation_frames(self):
        self.session.execute_async(TWO_FRAMES_SCRIPT)

    def wait_for_transitions(self, timeout=None):
        """Waits until no fade or other finite animation runs, so what is shown is final."""
        self.wait_until(lambda: self.session.execute(RUNNING_TRANSITIONS_SCRIPT) == 0, "the page's transitions to end", timeout)

    def screenshot(self, name, settled=True):
        """Saves the whole window as <screenshots>/<test>-<NN>-<name>.png, once what the page holds
        is on the screen (or at once, for a view that does not last, unless `settled`), and
        answers the path."""
        png = self.session.settled_png() if settled else self.session.screenshot_png()
        if not png.startswith(b"\x89PNG\r\n\x1a\n"):
            raise AppError("the screenshot is not a PNG image")
        self.screenshot_count += 1
        path = self.screenshot_folder / f"{self.test_name}-{self.screenshot_count:02d}-{_file_stem(name)}.png"
        path.write_bytes(png)
        return path
