"""A second start of the program for the same profile: it brings the running window to the
front, above another window and with the keyboard focus, and ends; one program stays. The
window is photographed after."""

import os
import subprocess
import unittest
from pathlib import Path

from zevrin_e2e import App
from zevrin_e2e.waiting import patience
from zevrin_e2e.x_windows import XWindows

IDENTIFIER = "com.zevrin.ostrel"
RAISED_LINE = "Another start of Zevrin Ostrel raised this window"


def programs_of_profile(program, data_home):
    """The running programs started from `program` with `data_home` as their XDG_DATA_HOME."""
    wanted = f"XDG_DATA_HOME={data_home}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if Path(os.readlink(entry / "exe")) != program.resolve():
                continue
            if wanted in (entry / "environ").read_bytes().split(b"\0"):
                found.append(int(entry.name))
        except OSError:
            continue
    return found


class SingleInstanceTest(unittest.TestCase):
    def test_a_second_start_raises_the_first_window_and_ends(self):
        with App(self, session_bus=True) as app, XWindows() as x:
            environment = app.program_environment
            data_home = environment["XDG_DATA_HOME"]
            window = x.top_level_named(IDENTIFIER)
            cover = x.cover(1280, 1024)
            x.focus(cover)
            self.assertLess(x.stacking().index(window), x.stacking().index(cover), "the cover above the window")

            second = subprocess.run([str(app.program)], env=environment, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=patience(20))
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertIn(b"Zevrin Ostrel is already running", second.stderr)

            app.wait_until(lambda: x.stacking().index(window) > x.stacking().index(cover),
                           "the first window to come above the cover")
            app.wait_until(lambda: x.holds(window, x.focused()), "the first window to take the keyboard focus")
            app.wait_until(lambda: RAISED_LINE in app.app_log_text(), "the first program to log the later start")
            self.assertEqual(len(programs_of_profile(app.program, data_home)), 1, "programs of the profile")
            self.assertEqual(app.invoke("get_ledger_template").get("ok"), True, "the first window still answers")
            x.destroy(cover)
            app.screenshot("after-a-second-start")


if __name__ == "__main__":
    unittest.main(verbosity=2)
