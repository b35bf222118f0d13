"""Types keys with the X server's own keyboard (XTest, through xdotool), as a user does. The
program's window then receives the key events from the X server. WebDriver's key actions never
produce those: WebKit hands them to the page itself, past the window, so the program cannot tell
them from a script's."""

import subprocess

from .x_windows import XWindows

# The program's WM_CLASS name, which GTK takes from the application id.
PROGRAM_WINDOW = "com.zevrin.ostrel"
# Between keys, so that the program's main loop sees each one apart, as from a person.
KEY_DELAY_MS = 30


def type_keys(keys):
    """Gives the program's window the keyboard focus and types `keys`, X key names such as
    "Home" or "q", each pressed and released in turn."""
    with XWindows() as x:
        x.focus(x.top_level_named(PROGRAM_WINDOW))
    subprocess.run(["xdotool", "key", "--delay", str(KEY_DELAY_MS), *keys], check=True)
