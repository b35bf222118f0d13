"""Drags a file from another window onto an element of the program, with the X server's own
pointer (xdotool), as a user drags one from a file manager: the window sees a real drop, which a
script in the page cannot make."""

import os
import select
import subprocess
import time
from pathlib import Path

from .waiting import patience

SOURCE = Path(__file__).with_name("drag_source.py")
SYSTEM_PYTHON = "/usr/bin/python3"
# GTK starts a drag once the pointer has moved a few pixels with the button held; a drop target
# wants to see the pointer move over it before the button is let go.
STEPS = 12


def _xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True)


def _wait_for_line(process, line, timeout):
    deadline = time.monotonic() + timeout
    seen = b""
    while line.encode() + b"\n" not in seen:
        left = deadline - time.monotonic()
        readable, _, _ = select.select([process.stdout], [], [], max(left, 0))
        chunk = os.read(process.stdout.fileno(), 256) if readable else b""
        if not chunk:
            raise RuntimeError(f"the drag source did not say {line!r}; output: {seen!r}")
        seen += chunk


def drag_file_onto(app, path, css):
    """Drops the file at `path` on the middle of the first element matching `css`."""
    rect = app.session.execute(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [r.left + r.width / 2, r.top + r.height / 2, window.screenX, window.screenY];", css)
    target_x, target_y = int(rect[0] + rect[2]), int(rect[1] + rect[3])
    width, height = map(int, subprocess.run(["xdotool", "getdisplaygeometry"], check=True, capture_output=True,
                                            text=True).stdout.split())
    source_x, source_y = width - 100, height - 100
    source = subprocess.Popen([SYSTEM_PYTHON, str(SOURCE), str(path), str(source_x), str(source_y)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        _wait_for_line(source, "ready", patience(10))
        _xdotool("mousemove", source_x + 30, source_y + 30)
        _xdotool("mousedown", 1)
        for step in range(1, STEPS + 1):
            _xdotool("mousemove", source_x + 30 + (target_x - source_x - 30) * step // STEPS,
                     source_y + 30 + (target_y - source_y - 30) * step // STEPS)
            time.sleep(0.05)
        _xdotool("mousemove", target_x + 1, target_y + 1)
        _xdotool("mouseup", 1)
        _wait_for_line(source, "ended", patience(10))
    finally:
        source.terminate()
        source.wait()
        source.stdout.close()
