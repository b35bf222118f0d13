"""The uninstall dialog in the real program: the user chooses to erase the data, types the
keyword and sees the closing view; the program then ends by itself and its folders go. The test
build has no uninstaller beside it and its folders lie in the run's temporary root, so the run
removes nothing outside that root."""

import unittest

from zevrin_e2e import App
from test_frame import click, pass_first_start, shot, shown, wait_shown

# The closing view shows for 1.8 s; the folders go once the process has ended.
PROGRAM_END_TIMEOUT = 20.0


class UninstallTest(unittest.TestCase):
    def test_erasing_reaches_the_closing_view_then_the_program_ends_and_its_data_goes(self):
        with App(self) as app:
            pass_first_start(app)
            click(app, "tool-uninstall")
            wait_shown(app, "uninstall-dialog")
            self.assertEqual(app.find('[data-testid="uninstall-run"]').attribute("disabled"), "true")
            click(app, "uninstall-mode-erase")
            wait_shown(app, "uninstall-erase-box")
            click(app, "uninstall-confirmation")
            app.session.press_keys(list("UNINSTALL"))
            wait_shown(app, "uninstall-confirmed")
            shot(app, "uninstall-confirmed")
            self.assertEqual(app.text_of("uninstall-run"), "Erase All Data & Uninstall")

            click(app, "uninstall-run")
            wait_shown(app, "uninstall-done", "the closing view")
            self.assertEqual(app.text_of("uninstall-done-text"),
                             "All local data has been erased. The application will close now...")
            self.assertFalse(shown(app, "uninstall-cancel"))
            shot(app, "uninstall-done")

            app.wait_until(lambda: not app.program_running(), "the program to end by itself", PROGRAM_END_TIMEOUT)
            app.wait_until(lambda: not any((app.root / "data").iterdir()), "the data folder to go",
                           PROGRAM_END_TIMEOUT)
            self.assertEqual([], list((app.root / "config").iterdir()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
