"""The page comes back when its web process is killed: the program reloads it and the new page
answers through the bridge, a bounded number of times in a run, each end logged; after that the
window is left as it is and the program still runs."""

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
        app.session.execute("window.__zoBeforeTheKill = true;")
        running = app.wait_until(lambda: web_processes(app), "the page's web process")
        self.assertEqual(len(running), 1, running)
        os.kill(running[0], signal.SIGKILL)
        return running[0]

    def wait_for_a_new_page(self, app, killed):
        def answered():
            if killed in web_processes(app) or app.session.execute("return window.__zoBeforeTheKill === true;"):
                return False
            return app.invoke("plugin:app|name") == {"ok": True, "value": "Zevrin Ostrel"}

        app.wait_until(answered, "a new page that answers", patience(RELOAD_TIMEOUT))

    def test_a_killed_page_is_reloaded_and_answers_a_bounded_number_of_times(self):
        with App(self) as app:
            for reload in range(1, MAX_RELOADS + 1):
                killed = self.kill_the_page(app)
                self.wait_for_a_new_page(app, killed)
                logged = f"web process crashed or was killed; reloading the page ({reload} of {MAX_RELOADS})"
                app.wait_until(lambda: logged in app.app_log_text(), "the reload logged")
                self.assertEqual(app.find("header h1").text(), "Zevrin Ostrel")

            self.kill_the_page(app)
            app.wait_until(lambda: "not reloaded, after 3 reloads" in app.app_log_text(), "the last end logged")
            self.assertTrue(app.program_running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
