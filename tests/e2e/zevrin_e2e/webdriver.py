"""A small W3C WebDriver client over urllib, for WebKitWebDriver. Every request carries a
timeout, so a driver or program that hangs fails the test instead of blocking CI."""

import base64
import json
import threading
import urllib.error
import urllib.request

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

# Makes the window paint once without changing a pixel: a transparent outline on the root,
# taken off again two frames later.
REPAINT_SCRIPT = """
const root = document.documentElement;
const before = root.style.outline;
root.style.outline = '1px solid transparent';
requestAnimationFrame(() => requestAnimationFrame(() => { root.style.outline = before; }));
"""
SCREENSHOT_REPAINT_INTERVAL = 0.05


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

    def screenshot_png(self):
        """The whole window as PNG bytes.

        WebKit answers a screenshot after the window's next paint. The program paints without GPU
        compositing, so only when something changes: on a page at rest the answer would never
        come. While the request is out, the page is asked to repaint now and then. On a loaded
        machine a request now and then gets no answer although the page paints; a second request
        then does."""
        try:
            return self._screenshot_png_once()
        except WebDriverError as error:
            if error.error != "no answer":
                raise
            return self._screenshot_png_once()

    def _screenshot_png_once(self):
        reply = {}

        def take():
            try:
                reply["png"] = self.call("GET", "/screenshot")
            except WebDriverError as error:
                reply["error"] = error

        request = threading.Thread(target=take, daemon=True)
        request.start()
        request.join(SCREENSHOT_REPAINT_INTERVAL)
        while request.is_alive():
            self.execute(REPAINT_SCRIPT)
            request.join(SCREENSHOT_REPAINT_INTERVAL)
        if "error" in reply:
            raise reply["error"]
        return base64.b64decode(reply["png"])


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
        self.call("POST", "/click", {})
