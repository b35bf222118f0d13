"""The FIDO training course in the real program: a lesson with its quiz answered, drawn through
its tab in both languages at the window's default and minimum sizes, photographed and checked for
text that is cut off or drawn over other text; and the whole course completed through its stored
progress, the header's medal turning gold, and the certificate saved through the save dialog,
checked with qpdf and drawn with pdftoppm for the eye, in both languages."""

import json
import shutil
import subprocess
import unittest

from zevrin_e2e import App
from zevrin_e2e.waiting import patience
from zevrin_e2e.layout import layout_problems
from test_dashboard import DEFAULT_SIZE, set_size
from test_frame import FRAME_REGIONS, MINIMUM_SIZE, click, pass_first_start, selector, shot, wait_gone, wait_shown
from test_reference_screens import open_tab, set_language

LESSON_IDS = ["password-phishing", "auth-factors-totp", "fido-anti-phishing", "what-is-security-key", "pin-role",
              "biometrics-role", "pin-block", "reset", "spare-and-lost", "register-and-authenticate"]
NAMES = {"en": "Alex Morgan", "ja": "𠮷野 花子"}
SAVED = {"en": "The certificate has been saved.", "ja": "修了証を保存しました。"}


class CertificateApp(App):
    """The program with its save dialog answering a path in the run's own temporary folder."""

    def environment(self):
        environment = super().environment()
        self.saves = self.root / "saves"
        self.saves.mkdir(exist_ok=True)
        self.chosen = self.saves / "certificate.pdf"
        environment["ZEVRIN_TEST_SAVE_DIALOG_ANSWER"] = str(self.chosen)
        return environment


def scroll_to(app, test_id, block="start"):
    app.session.execute(f"document.querySelector(arguments[0]).scrollIntoView({{block: '{block}'}});", selector(test_id))
    app.wait_for_animation_frames()


class LearningCourseTest(unittest.TestCase):
    def assert_layout_fits(self, app, where):
        app.wait_for_transitions()
        self.assertEqual(layout_problems(app, FRAME_REGIONS), [], f"layout problems {where}")

    def test_a_lesson_and_its_quiz_fit_both_sizes_in_both_languages(self):
        with App(self) as app:
            pass_first_start(app)
            for size in (DEFAULT_SIZE, MINIMUM_SIZE):
                set_size(app, size)
                for language in ("ja", "en"):
                    set_language(app, language)
                    open_tab(app, "learning", "screen-learning")
                    where = f"at {size[0]}x{size[1]} in {language}"
                    self.assert_layout_fits(app, f"of the lesson list {where}")
                    shot(app, f"learning-list-{size[0]}x{size[1]}-{language}")

                    click(app, "lesson-item-pin-role")
                    wait_shown(app, "lesson-pin-role")
                    self.assert_layout_fits(app, f"of the lesson {where}")
                    shot(app, f"lesson-top-{size[0]}x{size[1]}-{language}")
                    # One answer wrong, one right: both outcomes on screen.
                    click(app, "quiz-choice-1-0")
                    click(app, "quiz-choice-2-2")
                    scroll_to(app, "lesson-quiz")
                    self.assert_layout_fits(app, f"of the answered quiz {where}")
                    shot(app, f"lesson-quiz-{size[0]}x{size[1]}-{language}")
                    app.session.execute("window.scrollTo(0, 0);")
                    click(app, "lesson-back")
                    wait_shown(app, "learning-list")

    def test_a_completed_course_earns_the_medal_and_saves_the_certificate_in_both_languages(self):
        with CertificateApp(self) as app:
            pass_first_start(app)
            self.assertEqual(app.find(selector("training-medal")).attribute("data-complete"), "false")
            # Every lesson complete as stored progress, then a restart of the page reads it.
            app.session.execute("localStorage.setItem('zevrin-learning-progress', arguments[0]);"
                                "window.beforeRestart = true; setTimeout(() => location.reload(), 0);",
                                json.dumps(LESSON_IDS))
            app.wait_until(lambda: app.session.execute(
                "return window.beforeRestart === undefined && document.querySelector(arguments[0]) !== null;",
                selector("training-medal")), "the page after the restart")
            app.wait_until(lambda: app.session.execute(
                "return document.querySelector('[data-testid=\"training-medal\"]').dataset.complete;") == "true",
                "the medal to turn gold")
            completed_at = app.session.execute("return localStorage.getItem('zevrin-learning-completed-at');")
            self.assertRegex(completed_at or "", r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$")

            for language in ("en", "ja"):
                set_language(app, language)
                open_tab(app, "learning", "screen-learning")
                wait_shown(app, "learning-certificate")
                click(app, "learning-certificate")
                wait_shown(app, "certificate-dialog")
                app.type_into(selector("certificate-name"), NAMES[language])
                shot(app, f"certificate-dialog-{language}")
                click(app, "certificate-save")
                app.wait_until(lambda: SAVED[language] in app.text_of("certificate-alert"), "the certificate saved", patience(60))
                pdf = app.saves / f"certificate-{language}.pdf"
                shutil.copyfile(app.chosen, pdf)
                self.assertTrue(pdf.read_bytes().startswith(b"%PDF-1.4\n"))
                subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
                page = app.screenshot_folder / f"{app.test_name}-certificate-{language}"
                subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", str(pdf), str(page)], check=True)
                click(app, "certificate-close")
                wait_gone(app, "certificate-dialog")
            self.assertEqual(app.session.execute("return localStorage.getItem('zevrin-learning-completed-at');"),
                             completed_at)


if __name__ == "__main__":
    unittest.main(verbosity=2)
