"""The uninstall dialog in the real program: the user chooses to erase the data, types the
keyword and sees the closing view; the program then ends by itself and its folders go. The test
build has no uninstaller beside it and its folders lie in the run's temporary root, so the run
removes nothing outside that root."""

import unittest

from zevrin_e2e import App
from zevrin_e2e.waiting import patience
from test_frame import click, pass_first_start, shot, wait_shown

# The closing view shows for 1.8 s; the folders go once the process has ended.
PROGRAM_END_TIMEOUT = patience(20)
CLOSING_VIEW_SCRIPT = """
const text = document.querySelector('[data-testid="uninstall-done-text"]');
if (text === null || text.getClientRects().length === 0) return null;
const cancel = document.querySelector('[data-testid="uninstall-cancel"]');
return { text: text.innerText.trim(), cancelShown: cancel !== null && cancel.getClientRects().length > 0 };
"""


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
            # The closing view lasts 1.8 s before the program ends itself: it is read in one look and
            # photographed at once, without waiting for a second take to agree.
            done = app.wait_until(lambda: app.session.execute(CLOSING_VIEW_SCRIPT), "the closing view")
            self.assertEqual(done, {"text": "All local data has been erased. The application will close now...",
                                    "cancelShown": False})
            app.screenshot("uninstall-done", settled=False)

            app.wait_until(lambda: not app.program_running(), "the program to end by itself", PROGRAM_END_TIMEOUT)
            app.wait_until(lambda: not any((app.root / "data").iterdir()), "the data folder to go",
                           PROGRAM_END_TIMEOUT)
            self.assertEqual([], list((app.root / "config").iterdir()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
