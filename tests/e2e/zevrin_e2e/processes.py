"""The processes an end-to-end test starts: WebKitWebDriver (which starts the program) and the
software key programs. Each runs in a process group of its own, so stopping it also ends what
it started, and every wait has a deadline."""

import os
import select
import signal
import socket
import subprocess
import time
from pathlib import Path

from .waiting import patience, wait_until
from .webdriver import WebDriver, WebDriverError


def free_local_port():
    """A TCP port on 127.0.0.1 that nothing listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def child_pids(pid):
    """The running (not zombie) processes whose parent is `pid`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # "pid (name) state ppid ...": the name may hold spaces, so split after its ")".
        state, parent = stat.rsplit(")", 1)[1].split()[:2]
        if int(parent) == pid and state != "Z":
            found.append(int(entry.name))
    return found


def descendant_pids(pid):
    """Every running process below `pid`, children first."""
    found = []
    for child in child_pids(pid):
        found.append(child)
        found.extend(descendant_pids(child))
    return found


def stop_process_group(process, timeout=10.0):
    """SIGTERM to the process's group, SIGKILL if it has not ended within `timeout` seconds."""
    if process.poll() is not None:
        return process.returncode
    for stop_signal, wait_seconds in ((signal.SIGTERM, timeout), (signal.SIGKILL, 5.0)):
        try:
            os.killpg(process.pid, stop_signal)
        except ProcessLookupError:
            break
        try:
            return process.wait(timeout=wait_seconds)
        except subprocess.TimeoutExpired:
            continue
    return process.poll()


class DriverProcess:
    """WebKitWebDriver on a free local port. The program it starts inherits its environment,
    since the session's capabilities carry no environment of their own."""

    def __init__(self, executable, environment, log_file, start_timeout=None):
        self.port = free_local_port()
        self.process = subprocess.Popen(
            [executable, f"--port={self.port}", "--host=127.0.0.1"],
            env=environment,
            stdin=subprocess.DEVNULL,
            stdout=log_file,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        self.driver = WebDriver(f"http://127.0.0.1:{self.port}")
        wait_until(
            lambda: self._check_running() and self.driver.ready(),
            f"{executable} to accept sessions on port {self.port}",
            timeout=start_timeout or patience(20),
        )

    def _check_running(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"WebKitWebDriver ended with status {self.process.returncode}")
        return True

    def stop(self):
        return stop_process_group(self.process)


# GTK's own setting behind a page's prefers-reduced-motion, for a settings.ini under
# $XDG_CONFIG_HOME/gtk-3.0: with it, WebKit's pages draw no fades and slides.
REDUCED_MOTION_SETTINGS = "[Settings]\ngtk-enable-animations=false\n"

# Attempts at starting a browser session. WebKitWebDriver gives the browser it starts a local port
# for its inspector server that it found free a moment earlier; with several files starting side
# by side another process now and then takes it first, the browser's inspector cannot listen
# ("Address already in use") and the session never comes. A new driver picks another port.
SESSION_ATTEMPTS = 2


def start_session(executable, environment, log_file, capabilities, timeout):
    """A WebKitWebDriver and a session on the browser or program that `capabilities` name:
    (driver process, session). A session that does not come is tried once more with a new
    driver; the failed driver is stopped with what it started."""
    for attempt in range(1, SESSION_ATTEMPTS + 1):
        driver = DriverProcess(executable, environment, log_file)
        try:
            return driver, driver.driver.new_session(capabilities, timeout=timeout)
        except WebDriverError as error:
            driver.stop()
            if attempt == SESSION_ATTEMPTS:
                raise
            log_file.write(f"\n--- no session ({error}); starting the driver again ---\n".encode())
            log_file.flush()


class KeyProgram:
    """One software key: plugged while its program runs (zevrin-softkey), unplugged when it stops."""

    def __init__(self, executable, folder, name, preset, options, log_file, ready_timeout=None):
        self.name = name
        arguments = [executable, "--dir", str(folder), "--name", name, "--preset", preset]
        for option, value in options.items():
            if value is not None:
                arguments += [f"--{option}", str(value)]
        self.process = subprocess.Popen(
            arguments,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=log_file,
            start_new_session=True,
        )
        self._wait_for_ready(ready_timeout or patience(10))

    def _wait_for_ready(self, timeout):
        deadline = time.monotonic() + timeout
        seen = b""
        while b"ready\n" not in seen:
            left = deadline - time.monotonic()
            readable, _, _ = select.select([self.process.stdout], [], [], max(left, 0))
            chunk = os.read(self.process.stdout.fileno(), 256) if readable else b""
            if not chunk:
                self.stop()
                status = self.process.returncode
                why = f"ended with status {status}" if readable else f"not ready after {timeout:g} s"
                raise RuntimeError(f"key program {self.name} {why}; output: {seen!r}")
            seen += chunk

    def touch(self):
        """The user touches the key: SIGUSR1."""
        os.kill(self.process.pid, signal.SIGUSR1)

    def stop(self):
        """Unplugs the key: SIGTERM, and the program removes its socket and description."""
        status = stop_process_group(self.process)
        self.process.stdout.close()
        return status


# A session bus that starts no services: WebKit would otherwise start an accessibility bus on
# it, with programs of its own that outlive the test.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A D-Bus session bus of the test's own (dbus-daemon), for a program that looks for its
    first start on it. Under Xvfb there is none, and a shared one would let tests meet."""

    def __init__(self, folder, log_file, ready_timeout=None):
        self.socket_path = folder / "bus"
        self.address = f"unix:path={self.socket_path}"
        config = folder / "bus.conf"
        config.write_text(SESSION_BUS_CONFIG.format(socket=self.socket_path), encoding="utf-8")
        self.process = subprocess.Popen(
            ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"],
            stdin=subprocess.DEVNULL,
            stdout=log_file,
            stderr=log_file,
            start_new_session=True,
        )
        try:
            wait_until(lambda: self.socket_path.exists() or self.process.poll() is not None,
                       "the session bus to listen", ready_timeout or patience(10))
        except BaseException:
            self.stop()
            raise
        if self.process.poll() is not None:
            raise RuntimeError(f"dbus-daemon ended with status {self.process.returncode}")

    def stop(self):
        return stop_process_group(self.process)
