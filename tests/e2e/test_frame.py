"""The frame around the screens in the real program: the terms gate and the welcome on the first
start and neither on the second, the language switch, the header following plugged keys and the
key selector, developer mode unlocked from the keyboard, the licence list, and the layout at the
window's default and minimum sizes in both languages."""

import shutil
import subprocess
import unittest

from zevrin_e2e import App
from zevrin_e2e.keyboard import type_keys
from zevrin_e2e.layout import layout_problems
from zevrin_e2e.webdriver import KEYS

MINIMUM_SIZE = (800, 600)
FRAME_REGIONS = ['[data-testid="sidebar"]', '[data-testid="app-header"]', '[data-testid="main-area"]',
                 '[data-testid="app-footer"]']
# As WebDriver types them: the page sees them, the program's window does not.
UNLOCK_SEQUENCE = [KEYS["Home"], KEYS["Home"], KEYS["End"], KEYS["End"], KEYS["Insert"], KEYS["Delete"],
                   KEYS["Insert"], KEYS["Delete"], "q", "m"]
# As the user types them on the keyboard (X key names), which the program's window sees too.
UNLOCK_KEYS = ["Home", "Home", "End", "End", "Insert", "Delete", "Insert", "Delete", "q", "m"]

# Whether a click at the element's centre reaches it where it stands now, with nothing scrolled.
REACHABLE_SCRIPT = """
const element = document.querySelector(arguments[0]);
if (element === null) return false;
const box = element.getBoundingClientRect();
const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false;
const hit = document.elementFromPoint(x, y);
return hit !== null && (hit === element || element.contains(hit));
"""
# Whether the element lies whole inside the visible part of the one that scrolls it.
WHOLE_IN_SCRIPT = """
const [inner, outer] = [document.querySelector(arguments[0]), document.querySelector(arguments[1])];
const [box, shown] = [inner.getBoundingClientRect(), outer.getBoundingClientRect()];
return box.top >= shown.top && box.bottom <= shown.bottom;
"""
DEFAULT_SIZE = (1200, 680)

ELEMENT_SHOWN_SCRIPT = """
const element = document.querySelector(arguments[0]);
return element !== null && element.getClientRects().length > 0;
"""


def selector(test_id):
    return f'[data-testid="{test_id}"]'


def shown(app, test_id):
    return app.session.execute(ELEMENT_SHOWN_SCRIPT, selector(test_id))


def click(app, test_id):
    """Clicks the element with this data-testid once the click can land on it."""
    return app.click(selector(test_id), test_id)


def choose(app, select_test_id, value):
    """Picks an option of a drop-down as a user does."""
    app.choose(selector(select_test_id), value)


def tab_ids(app):
    return app.session.execute(
        "return [...document.querySelectorAll('[data-testid^=\"tab-\"]')]"
        ".map((tab) => tab.dataset.testid).filter((id) => !id.startsWith('tab-badge'));")


def wait_shown(app, test_id, description=None):
    app.wait_until(lambda: shown(app, test_id), description or f"{test_id} to be shown")


def wait_gone(app, test_id, description=None):
    app.wait_until(lambda: not shown(app, test_id), description or f"{test_id} to go")


def shot(app, name):
    """A screenshot once the fades have ended."""
    app.wait_for_transitions()
    return app.screenshot(name)


def pass_first_start(app):
    """Agrees to the terms and starts from the welcome, as a first-time user does."""
    wait_shown(app, "terms-gate")
    click(app, "terms-agree-checkbox")
    click(app, "terms-agree")
    wait_shown(app, "welcome")
    click(app, "welcome-start")
    wait_gone(app, "welcome")


def open_dev_tools(app):
    """Switches developer mode on with the unlock sequence typed on the keyboard, closes its
    notice and opens the Developer Tools."""
    app.session.execute("document.activeElement && document.activeElement.blur();")
    type_keys(UNLOCK_KEYS)
    wait_shown(app, "tab-dev-console", "the Developer Tools tab")
    wait_shown(app, "dev-mode-notice")
    app.click(f'{selector("dev-mode-notice")} [data-testid="feedback-alert-close"]', "the notice's close button")
    wait_gone(app, "dev-mode-notice")
    click(app, "tab-dev-console")
    wait_shown(app, "dev-ctap-console", "the CTAP console")


class FrameTest(unittest.TestCase):
    def assert_layout_fits(self, app, regions, where):
        app.wait_for_transitions()
        problems = layout_problems(app, regions)
        self.assertEqual(problems, [], f"layout problems {where}")

    def test_first_start_shows_terms_then_welcome_and_a_second_start_neither(self):
        with App(self, keep_folders=True) as first:
            wait_shown(first, "terms-gate", "the terms gate at the first start")
            self.assertFalse(shown(first, "welcome"))
            # The gate starts in the web view's language; the screenshots show both.
            choose(first, "terms-language-select", "en")
            first.wait_until(lambda: first.text_of("terms-agree") == "Agree and start", "the gate in English")
            self.assertIn("Article 1", first.text_of("terms-text"))
            self.assertTrue(first.find(selector("terms-agree")).attribute("disabled") is not None)
            self.assert_layout_fits(first, [selector("terms-gate")], "of the English terms gate")
            shot(first, "terms-gate-en")
            choose(first, "terms-language-select", "ja")
            first.wait_until(lambda: first.text_of("terms-agree") == "同意して始める", "the gate in Japanese")
            self.assertIn("第1条", first.text_of("terms-text"))
            self.assert_layout_fits(first, [selector("terms-gate")], "of the Japanese terms gate")
            shot(first, "terms-gate-ja")
            click(first, "terms-agree-checkbox")
            click(first, "terms-agree")
            wait_gone(first, "terms-gate")
            wait_shown(first, "welcome", "the welcome after agreeing")
            self.assertEqual(first.text_of("welcome-start"), "アプリを始める")
            self.assert_layout_fits(first, [selector("welcome")], "of the Japanese welcome")
            shot(first, "welcome-ja")
            click(first, "welcome-start")
            wait_gone(first, "welcome")

            self.assertEqual(first.text_of("tab-settings"), "キー設定")
            self.assertEqual(first.text_of("status-text"), "キー未接続")
            self.assert_layout_fits(first, FRAME_REGIONS, "of the Japanese frame")
            shot(first, "frame-ja")
            choose(first, "language-select", "en")
            first.wait_until(lambda: first.text_of("tab-settings") == "Key Settings", "the frame in English")
            self.assertEqual(first.text_of("status-text"), "No Key Connected")
            self.assertEqual(first.text_of("tab-glossary"), "Glossary")
            self.assertEqual(first.text_of("app-subtitle"), "FIDO Security Key Management Tool")
            self.assert_layout_fits(first, FRAME_REGIONS, "of the English frame")
            shot(first, "frame-en")
        self.addCleanup(shutil.rmtree, first.kept_root, True)

        with App(self, after=first) as second:
            second.wait_until(lambda: second.text_of("tab-settings") == "Key Settings", "the frame, in the stored language")
            self.assertFalse(shown(second, "terms-gate"), "the terms gate at the second start")
            self.assertFalse(shown(second, "welcome"), "the welcome at the second start")
            shot(second, "second-start")

    def test_header_follows_plugged_keys_and_offers_the_key_selector(self):
        with App(self) as app:
            pass_first_start(app)
            self.assertEqual(app.text_of("status-text"), "No Key Connected")
            self.assertFalse(shown(app, "device-selector"))

            app.plug("desk", preset="ctap21", product="E2E Desk Key")
            app.wait_until(lambda: app.text_of("status-text") == "Key Connected", "the status to show the key")
            app.wait_until(lambda: app.text_of("status-ctap-version") == "CTAP 2.1", "the key's CTAP version")
            self.assertFalse(shown(app, "device-selector"), "a key selector with one key")
            shot(app, "one-key")

            app.plug("spare", preset="ctap21", product="E2E Spare Key")
            wait_shown(app, "device-selector", "the key selector with two keys")
            options = app.texts(f'{selector("device-selector")} option')
            self.assertEqual(sorted(options), ["E2E Desk Key", "E2E Spare Key"])
            self.assert_layout_fits(app, FRAME_REGIONS, "with the key selector")
            shot(app, "two-keys")

            click(app, "sidebar-toggle")
            app.wait_until(lambda: app.find(selector("sidebar")).attribute("data-collapsed") == "true", "the sidebar to collapse")
            self.assert_layout_fits(app, FRAME_REGIONS, "with the key selector and the sidebar collapsed")
            shot(app, "two-keys-collapsed")

            status = app.invoke("get_device_status")["value"]
            other = next(device for device in status["devices"] if device["id"] != status["selectedDeviceId"])
            choose(app, "device-selector", other["id"])
            app.wait_until(lambda: app.invoke("get_device_status")["value"]["selectedDeviceId"] == other["id"],
                           "the chosen key to be selected")

            app.unplug("spare")
            wait_gone(app, "device-selector", "the key selector to go with one key left")
            app.unplug("desk")
            app.wait_until(lambda: app.text_of("status-text") == "No Key Connected", "the status without keys")

    def test_the_unlock_sequence_lists_the_developer_tools(self):
        with App(self) as app:
            pass_first_start(app)
            self.assertNotIn("tab-dev-console", tab_ids(app))

            # WebDriver's keys reach the page but not the window: the back end refuses the unlock.
            app.session.execute("document.activeElement && document.activeElement.blur();")
            app.session.press_keys(UNLOCK_SEQUENCE)
            self.assertEqual(app.invoke("plugin:devmode|status"), {"ok": True, "value": False})
            self.assertNotIn("tab-dev-console", tab_ids(app))

            # Typed into a text field, the sequence does nothing.
            click(app, "tool-about")
            click(app, "about-view-licenses")
            wait_shown(app, "oss-licenses-search")
            click(app, "oss-licenses-search")
            type_keys(UNLOCK_KEYS)
            app.wait_until(lambda: app.session.execute(
                f"return document.querySelector('{selector('oss-licenses-search')}').value;") == "qm",
                "the letters typed into the search field")
            self.assertNotIn("tab-dev-console", tab_ids(app))
            app.click(f'{selector("oss-licenses")} [data-testid="dialog-close-cross"]')
            wait_gone(app, "oss-licenses")
            app.click(f'{selector("about")} [data-testid="dialog-close-cross"]')
            wait_gone(app, "about")

            # On a long page the sequence's End keys scroll down; the notice is shown where it stands.
            click(app, "tab-glossary")
            wait_shown(app, "screen-glossary")
            app.session.execute("document.activeElement && document.activeElement.blur();")
            type_keys(UNLOCK_KEYS)
            app.wait_until(lambda: "tab-dev-console" in tab_ids(app), "the Developer Tools tab")
            wait_shown(app, "dev-mode-notice", "the unlock notice")
            self.assertIn("Developer Mode Unlocked", app.text_of("dev-mode-notice"))
            close = f'{selector("dev-mode-notice")} [data-testid="feedback-alert-close"]'
            app.wait_for_transitions()
            self.assertTrue(app.session.execute(REACHABLE_SCRIPT, close), "the notice's close button in view, uncovered")
            shot(app, "developer-mode-notice")
            click(app, "tab-dev-console")
            wait_shown(app, "screen-dev-console")
            self.assert_layout_fits(app, FRAME_REGIONS, "with developer mode on")
            shot(app, "developer-mode")

            # A low window in Japanese gives the tabs less room than they take.
            app.session.set_window_size(*DEFAULT_SIZE)
            app.wait_until(lambda: app.session.execute("return [innerWidth, innerHeight];") == list(DEFAULT_SIZE),
                           "the window at its default size")
            choose(app, "language-select", "ja")
            app.wait_until(lambda: app.session.execute("return document.documentElement.lang;") == "ja", "the frame in Japanese")
            app.wait_for_transitions()
            self.assertTrue(app.session.execute(WHOLE_IN_SCRIPT, selector("tab-dev-console"), f"{selector('sidebar')} nav"),
                            "the active Developer Tools tab whole above the tools")
            shot(app, "developer-mode-1200x680-ja")

            click(app, "tool-dev-mode")
            app.wait_until(lambda: "tab-dev-console" not in tab_ids(app), "the Developer Tools tab to go")
            wait_shown(app, "screen-no-device", "Key Settings after switching developer mode off")

    def test_the_licence_list_covers_what_the_program_links(self):
        with App(self) as app:
            pass_first_start(app)
            click(app, "tool-about")
            app.wait_until(lambda: app.text_of("about-version") == "1.0.0", "the version in About")
            self.assertEqual(app.text_of("about-product-name"), "Zevrin Ostrel")
            click(app, "about-view-licenses")
            app.wait_until(lambda: shown(app, "oss-licenses-count"), "the licence list to load")
            self.assert_layout_fits(app, [selector("oss-licenses")], "of the licence list")
            shot(app, "licences")

            licences = app.session.execute_async(
                "const done = arguments[0]; fetch('/oss-licenses.json').then((r) => r.json()).then(done, (e) => done(String(e)));")
            sources = [record.get("source", "") for record in licences["packages"] if record["kind"] == "backend"]
            for source_package in linked_source_packages(app.program):
                self.assertTrue(any(f"/src/{source_package}/" in source for source in sources),
                                f"the licence list lacks {source_package}, which the program links")
            frontend = {record["name"] for record in licences["packages"] if record["kind"] != "backend"}
            self.assertTrue({"vue", "pinia", "vue-i18n", "lucide-vue-next"} <= frontend, frontend)

    def test_the_permission_guide_opens_on_linux(self):
        with App(self) as app:
            pass_first_start(app)
            click(app, "tool-permission-guide")
            wait_shown(app, "permission-panel-linux", "the Linux tab of the permission guide")
            self.assertIn("70-zevrin-ostrel.rules", app.text_of("permission-linux-command"))
            self.assert_layout_fits(app, [selector("permission-guide")], "of the permission guide")
            shot(app, "permission-guide")

    def test_the_frame_fits_the_minimum_window(self):
        with App(self) as app:
            app.session.set_window_size(*MINIMUM_SIZE)
            app.wait_until(lambda: app.session.execute("return [innerWidth, innerHeight];") == list(MINIMUM_SIZE),
                           "the window at its minimum size")
            wait_shown(app, "terms-gate")
            for language, agree in (("ja", "同意して始める"), ("en", "Agree and start")):
                choose(app, "terms-language-select", language)
                app.wait_until(lambda: app.text_of("terms-agree") == agree, f"the gate in {language}")
                self.assert_layout_fits(app, [selector("terms-gate")], f"of the terms gate at 800x600 in {language}")
                shot(app, f"terms-gate-small-{language}")
            click(app, "terms-agree-checkbox")
            click(app, "terms-agree")
            wait_shown(app, "welcome")
            self.assert_layout_fits(app, [selector("welcome")], "of the welcome at 800x600")
            shot(app, "welcome-small-en")
            click(app, "welcome-start")
            wait_gone(app, "welcome")

            app.plug("desk", preset="ctap21", product="E2E Desk Key")
            app.plug("spare", preset="ctap21", product="E2E Spare Key")
            wait_shown(app, "device-selector")
            for language in ("ja", "en"):
                choose(app, "language-select", language)
                app.wait_until(lambda: app.session.execute("return document.documentElement.lang;") == language,
                               f"the frame in {language}")
                self.assert_layout_fits(app, FRAME_REGIONS, f"of the frame at 800x600 in {language}")
                shot(app, f"frame-small-{language}")
            click(app, "sidebar-toggle")
            app.wait_until(lambda: app.find(selector("sidebar")).attribute("data-collapsed") == "true", "the sidebar to collapse")
            self.assert_layout_fits(app, FRAME_REGIONS, "of the frame at 800x600 with the sidebar collapsed")
            shot(app, "frame-small-collapsed")


def linked_source_packages(program):
    """The Debian source packages of the shared libraries the program links (its NEEDED entries)."""
    dynamic = subprocess.run(["readelf", "-d", str(program)], check=True, capture_output=True, text=True).stdout
    libraries = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    sources = set()
    for library in libraries:
        owner = subprocess.run(["dpkg", "-S", f"*/{library}"], check=True, capture_output=True, text=True).stdout
        package = owner.splitlines()[0].split(":", 1)[0]
        source = subprocess.run(["dpkg-query", "-W", "-f=${source:Package}", package],
                                check=True, capture_output=True, text=True).stdout
        sources.add(source)
    return sorted(sources)


if __name__ == "__main__":
    unittest.main(verbosity=2)
