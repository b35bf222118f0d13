"""A small W3C WebDriver client over urllib, for WebKitWebDriver. Every request carries a
timeout, so a driver or program that hangs fails the test instead of blocking CI."""

import json
import time
import urllib.error
import urllib.request

from .x_capture import capture_png

# The key under which WebDriver hands out element references.
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"

# WebDriver's codes of the keys that type no character (W3C WebDriver, "Keyboard actions").
KEYS = {
    "Shift": "\ue008",
    "Tab": "\ue004",
    "Escape": "\ue00c",
    "End": "\ue010",
    "Home": "\ue011",
    "Insert": "\ue016",
    "Delete": "\ue017",
}

DEFAULT_REQUEST_TIMEOUT = 30.0

# Where the pointer rests while the window is photographed: the window's top left corner, the
# sidebar's plain background, so that no button shows a hover state from the last click.
POINTER_REST = (0, 0)

# The viewport's size; the browser's own bars, if any, lie above it and to its left.
VIEWPORT_SCRIPT = "return [innerWidth, innerHeight];"
TWO_FRAMES_SCRIPT = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""
# A change reaches the screen a frame or two after the page made it, later on a loaded machine: the
# window is taken until two takes agree (a page with a pulsing dot never agrees; then after a few).
SETTLE_TAKES = 8
SETTLE_PAUSE_SECONDS = 0.1


class WebDriverError(Exception):
    """A WebDriver command failed: the driver's error code and message, or no answer in time."""

    def __init__(self, error, message, command=""):
        super().__init__(f"{command}: {error}: {message}" if command else f"{error}: {message}")
        self.error = error
        self.message = message


class WebDriver:
    """The driver's HTTP end point."""

    def __init__(self, base_url):
        self.base_url = base_url.rstrip("/")

    def call(self, method, path, body=None, timeout=DEFAULT_REQUEST_TIMEOUT):
        """Sends one command and answers its "value"; raises WebDriverError on an error reply,
        on a connection failure and when no reply came within `timeout` seconds."""
        command = f"{method} {path}"
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.base_url + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json; charset=utf-8")
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                payload = response.read()
        except urllib.error.HTTPError as error:
            payload = error.read()
            try:
                value = json.loads(payload.decode("utf-8")).get("value", {})
            except ValueError:
                value = {"error": f"HTTP {error.code}", "message": payload.decode("utf-8", "replace")}
            raise WebDriverError(value.get("error", f"HTTP {error.code}"), value.get("message", ""), command) from None
        except (urllib.error.URLError, OSError) as error:  # refused, reset, timed out
            raise WebDriverError("no answer", str(getattr(error, "reason", error)), command) from None
        return json.loads(payload.decode("utf-8")).get("value") if payload else None

    def ready(self):
        """Whether the driver accepts a new session now."""
        try:
            status = self.call("GET", "/status", timeout=2.0)
        except WebDriverError:
            return False
        return bool(status and status.get("ready"))

    def new_session(self, capabilities, timeout):
        value = self.call("POST", "/session", {"capabilities": capabilities}, timeout=timeout)
        return Session(self, value["sessionId"])


class Session:
    """One WebDriver session: the program's window."""

    def __init__(self, driver, session_id):
        self.driver = driver
        self.id = session_id

    def call(self, method, path, body=None, timeout=DEFAULT_REQUEST_TIMEOUT):
        return self.driver.call(method, f"/session/{self.id}{path}", body, timeout)

    def delete(self, timeout=DEFAULT_REQUEST_TIMEOUT):
        self.driver.call("DELETE", f"/session/{self.id}", timeout=timeout)

    def set_timeouts(self, script_ms=None, page_load_ms=None, implicit_ms=None):
        body = {}
        if script_ms is not None:
            body["script"] = script_ms
        if page_load_ms is not None:
            body["pageLoad"] = page_load_ms
        if implicit_ms is not None:
            body["implicit"] = implicit_ms
        self.call("POST", "/timeouts", body)

    def url(self):
        return self.call("GET", "/url")

    def title(self):
        return self.call("GET", "/title")

    def window_rect(self):
        return self.call("GET", "/window/rect")

    def set_window_size(self, width, height):
        """Resizes the window; answers the rectangle the window manager granted."""
        return self.call("POST", "/window/rect", {"width": width, "height": height})

    def move_pointer(self, x, y):
        """Moves the mouse pointer to (x, y) in the window's viewport."""
        self._pointer_actions([{"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}])

    def pointer_click(self, x, y):
        """Moves the mouse pointer to (x, y) in the viewport and clicks its main button there."""
        self._pointer_actions([
            {"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0},
        ])

    def _pointer_actions(self, actions):
        self.call("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]})
        self.call("DELETE", "/actions")

    def press_keys(self, keys):
        """Types `keys` (key values or WebDriver key codes such as KEYS["Home"]) on the focused
        element, each pressed and released in turn, as a keyboard would."""
        actions = []
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
        self.call("DELETE", "/actions")

    def execute(self, script, *args):
        """Runs a function body in the page; its return value comes back as JSON."""
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=DEFAULT_REQUEST_TIMEOUT):
        """Runs a function body that calls its last argument with the result."""
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    def find(self, css):
        """The first element matching the selector; WebDriverError "no such element" if none."""
        value = self.call("POST", "/element", {"using": "css selector", "value": css})
        return Element(self, value[ELEMENT_KEY])

    def find_all(self, css):
        values = self.call("POST", "/elements", {"using": "css selector", "value": css})
        return [Element(self, value[ELEMENT_KEY]) for value in values]

    def settled_png(self):
        """screenshot_png once what the page holds is on the screen: two takes a moment apart
        agree, or the last of a few takes."""
        previous = None
        for _ in range(SETTLE_TAKES):
            self.execute_async(TWO_FRAMES_SCRIPT)
            current = self.screenshot_png()
            if current == previous:
                break
            previous = current
            time.sleep(SETTLE_PAUSE_SECONDS)
        return current

    def screenshot_png(self):
        """The window's viewport as PNG bytes, as the screen shows it now, with the pointer at
        rest (x_capture: WebKit's own screenshot can wait for an input event under load)."""
        self.move_pointer(*POINTER_REST)
        window = self.window_rect()
        width, height = self.execute(VIEWPORT_SCRIPT)
        return capture_png(window["x"] + window["width"] - width, window["y"] + window["height"] - height,
                           width, height)


class Element:
    def __init__(self, session, element_id):
        self.session = session
        self.id = element_id

    def call(self, method, path, body=None):
        return self.session.call(method, f"/element/{self.id}{path}", body)

    def text(self):
        """The rendered text, as a user sees it."""
        return self.call("GET", "/text")

    def attribute(self, name):
        return self.call("GET", f"/attribute/{name}")

    def rect(self):
        return self.call("GET", "/rect")

    def displayed(self):
        return self.call("GET", "/displayed")

    def click(self):
        """The driver's own click at the element's centre, wherever that lands: only for an
        option of a drop-down (clicking.choose); everything else goes through clicking.click."""
        self.call("POST", "/click", {})
