"""The page comes back when its web process is killed: the program logs the end and loads the
page again (a new web process starts for it), a bounded number of times in a run; after that
the window is left as it is and the program still runs. WebKitWebDriver's session does not
outlive the killed process, so what the reloaded page shows is not asked through it."""

import os
import signal
import unittest
from pathlib import Path

from zevrin_e2e import App
from zevrin_e2e.processes import descendant_pids
from zevrin_e2e.waiting import patience

MAX_RELOADS = 3
RELOAD_TIMEOUT = 30.0


def web_processes(app):
    """The program's WebKitWebProcess descendants (the sandbox may stand between them)."""
    found = []
    for pid in descendant_pids(app.program_pid()):
        try:
            command = (Path("/proc") / str(pid) / "cmdline").read_bytes().split(b"\0")[0]
        except OSError:
            continue
        if command.endswith(b"WebKitWebProcess"):
            found.append(pid)
    return found


class PageRecoveryTest(unittest.TestCase):
    def kill_the_page(self, app):
        """Kills the page's web process; answers its pid."""
        running = app.wait_until(lambda: web_processes(app), "the page's web process")
        self.assertEqual(len(running), 1, running)
        os.kill(running[0], signal.SIGKILL)
        return running[0]

    def test_a_killed_page_is_reloaded_a_bounded_number_of_times(self):
        with App(self) as app:
            self.assertEqual(app.invoke("plugin:app|name"), {"ok": True, "value": "Zevrin Ostrel"})
            program = app.program_pid()
            for reload in range(1, MAX_RELOADS + 1):
                killed = self.kill_the_page(app)
                logged = f"web process crashed or was killed; reloading the page ({reload} of {MAX_RELOADS})"
                app.wait_until(lambda: logged in app.app_log_text(), "the reload logged")
                # Only a page being loaded starts a web process.
                app.wait_until(lambda: [pid for pid in web_processes(app) if pid != killed],
                               "a new web process for the reloaded page", patience(RELOAD_TIMEOUT))

            self.kill_the_page(app)
            app.wait_until(lambda: "not reloaded, after 3 reloads" in app.app_log_text(), "the last end logged")
            self.assertTrue(app.program_running())
            # WebKitWebDriver ends its session with the page's first web process, so the program
            # is ended here instead of through the session.
            app.session = None
            os.kill(program, signal.SIGTERM)
            app.wait_until(lambda: not app.program_running(), "the program to end")


if __name__ == "__main__":
    unittest.main(verbosity=2)
