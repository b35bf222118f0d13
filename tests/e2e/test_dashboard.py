"""The key dashboard and the model database dialog in the real program with software keys: the
dashboard of a CTAP 2.1, a CTAP 2.1-PRE and a U2F-only key with what each offers, the model
database dialog over a local metadata file, keyboard use, and the layout in both languages at
the window's default and minimum sizes."""

import json
import unittest

from zevrin_e2e import App
from zevrin_e2e.layout import layout_problems
from zevrin_e2e.webdriver import KEYS
from test_frame import FRAME_REGIONS, MINIMUM_SIZE, choose, pass_first_start, selector, shot, shown, wait_gone, wait_shown

DEFAULT_SIZE = (1200, 680)
APP_IDENTIFIER = "com.zevrin.ostrel"
ACTIONS = ["pin", "passkeys", "fingerprints", "options", "reset"]
# The CTAP 2.1 software key's AAGUID, as the metadata cache keys it.
CTAP21_AAGUID_KEY = "5f3b7c1e21214d0a9b610c2e514e2121"
LEGAL_HEADER = "Retrieval and use of this BLOB indicates acceptance of the appropriate agreement."


def metadata_cache(next_update):
    """mds.json as the metadata update writes it: one model, the CTAP 2.1 software key's."""
    report = {"status": "FIDO_CERTIFIED_L1", "effectiveDate": "2024-01-15", "authenticatorVersion": None,
              "url": None, "certificationDescriptor": None}
    entry = {"legalHeader": "", "description": "Zevrin Soft Key 2.1", "friendlyNames": {"en-US": "Zevrin Soft Key",
             "ja-JP": "Zevrin ソフトキー"}, "authenticatorVersion": 1, "icon": None, "statusReports": [report],
             "timeOfLastStatusChange": "2024-01-15"}
    return {"legalHeader": LEGAL_HEADER, "no": 42, "nextUpdate": next_update, "fetchedAt": "2024-02-01T08:00:00+00:00",
            "entries": {CTAP21_AAGUID_KEY: entry}}


class AppWithMetadata(App):
    """The program started with a metadata cache in its data folder, so that the first start
    finds the model database stored and downloads nothing."""

    def __init__(self, test, cache, **options):
        super().__init__(test, **options)
        self.cache = cache

    def environment(self):
        environment = super().environment()
        folder = self.root / "data" / APP_IDENTIFIER
        folder.mkdir(mode=0o700, exist_ok=True)
        (folder / "mds.json").write_text(json.dumps(self.cache, separators=(",", ":")), encoding="utf-8")
        return environment


def enabled_actions(app):
    return app.session.execute(
        "return arguments[0].filter((id) => !document.querySelector(`[data-testid=\"action-${id}\"]`).disabled);", ACTIONS)


def attribute(app, test_id, name):
    return app.find(selector(test_id)).attribute(name)


def set_size(app, size):
    app.session.set_window_size(*size)
    app.wait_until(lambda: app.session.execute("return [innerWidth, innerHeight];") == list(size), f"the window at {size}")


def scroll_into_view(app, test_id):
    app.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'end'});", selector(test_id))


def focus_by_tab(app, test_id, most=80):
    """Presses Tab until the element has focus, as a keyboard user reaches it."""
    for _ in range(most):
        if app.session.execute("return document.activeElement?.dataset?.testid ?? null;") == test_id:
            return
        app.session.press_keys([KEYS["Tab"]])
    raise AssertionError(f"{test_id} not reached with Tab")


class DashboardTest(unittest.TestCase):
    def assert_layout_fits(self, app, regions, where):
        app.wait_for_transitions()
        self.assertEqual(layout_problems(app, regions), [], f"layout problems {where}")

    def dashboard_of(self, app, key_name):
        """The key's information as the back end answers it, once the dashboard shows the key."""
        wait_shown(app, "screen-dashboard", f"the dashboard of {key_name}")
        info = app.invoke("get_device_info")
        self.assertTrue(info.get("ok"), info)
        return info["value"]

    def assert_identity(self, app, info):
        self.assertEqual(app.text_of("fact-vid"), f"0x{info['vid']:04X}")
        self.assertEqual(app.text_of("fact-pid"), f"0x{info['pid']:04X}")

    def test_a_ctap21_key_in_both_languages_at_both_sizes(self):
        with AppWithMetadata(self, metadata_cache("2099-12-31")) as app:
            pass_first_start(app)
            app.plug("desk", preset="ctap21")
            info = self.dashboard_of(app, "the CTAP 2.1 key")
            self.assert_identity(app, info)
            self.assertEqual(app.text_of("badge-ctap-version"), "CTAP 2.1")
            self.assertEqual(app.text_of("fact-aaguid"), info["aaguid"])
            self.assertTrue(shown(app, "setup-banner"), "the setup banner of a key without a PIN")
            self.assertEqual(enabled_actions(app), ["pin", "passkeys", "options", "reset"])
            self.assertEqual(attribute(app, "card-bio", "data-opens"), "false")
            # The metadata cache holds this key's model.
            self.assertEqual(info["mds"]["description"], "Zevrin Soft Key 2.1")
            self.assertEqual(attribute(app, "model-metadata", "data-state"), "entry")
            language = app.session.execute("return document.documentElement.lang;")
            certification = {"ja": "FIDO 認定 レベル 1", "en": "FIDO Certified Level 1"}[language]
            self.assertEqual(app.text_of("model-certification"), certification)
            self.assertEqual(sorted(app.texts('[data-testid="extension-chip"]')), sorted(info["extensions"]))

            for size in (DEFAULT_SIZE, MINIMUM_SIZE):
                set_size(app, size)
                for language in ("ja", "en"):
                    choose(app, "language-select", language)
                    app.wait_until(lambda: app.session.execute("return document.documentElement.lang;") == language,
                                   f"the page in {language}")
                    where = f"of the dashboard at {size[0]}x{size[1]} in {language}"
                    self.assert_layout_fits(app, FRAME_REGIONS, where)
                    shot(app, f"ctap21-{size[0]}x{size[1]}-{language}")
                    scroll_into_view(app, "key-actions")
                    self.assert_layout_fits(app, FRAME_REGIONS, where + ", scrolled down")
                    shot(app, f"ctap21-{size[0]}x{size[1]}-{language}-lower")
            self.assertEqual(app.text_of("action-pin"), "Set New PIN\nSet or change the key's PIN")

    def english_dashboard_of(self, app, preset, where):
        """Starts in English with one key of the preset plugged: its information, once shown."""
        pass_first_start(app)
        choose(app, "language-select", "en")
        app.plug("key", preset=preset)
        info = self.dashboard_of(app, where)
        self.assert_identity(app, info)
        return info

    def test_a_ctap21_pre_key(self):
        with AppWithMetadata(self, metadata_cache("2099-12-31")) as app:
            info = self.english_dashboard_of(app, "ctap21-pre", "the CTAP 2.1-PRE key")
            self.assertEqual([info["supportsCredMgmt"], info["supportsAuthnrCfg"], info["supportsSetMinPinLength"]],
                             [True, False, False], "the preview credential management, no authenticatorConfig")
            self.assertEqual(app.text_of("badge-ctap-version"), "CTAP 2.1 (Pre)")
            self.assertEqual(app.text_of("fact-ctapVersion"), "CTAP 2.1 (Pre)")
            self.assertEqual(enabled_actions(app), ["pin", "passkeys", "reset"])
            self.assertEqual(attribute(app, "card-passkeys", "data-opens"), "true")
            self.assertEqual(attribute(app, "model-metadata", "data-state"), "not-listed")
            self.assert_layout_fits(app, FRAME_REGIONS, "of the CTAP 2.1-PRE key's dashboard")
            shot(app, "ctap21-pre-en")

    def test_a_u2f_only_key(self):
        with AppWithMetadata(self, metadata_cache("2099-12-31")) as app:
            info = self.english_dashboard_of(app, "u2f-only", "the U2F-only key")
            self.assertEqual(info["protocol"], "u2f")
            self.assertEqual(app.text_of("badge-u2f-only"), "U2F only")
            self.assertTrue(shown(app, "u2f-notice"))
            self.assertFalse(shown(app, "setup-banner"))
            self.assertFalse(shown(app, "model-metadata"))
            self.assertEqual(enabled_actions(app), [])
            self.assertIsNotNone(attribute(app, "card-pin", "disabled"))
            self.assertIsNotNone(attribute(app, "health-check-start", "disabled"))
            self.assert_layout_fits(app, FRAME_REGIONS, "of the U2F-only key's dashboard")
            shot(app, "u2f-only-en")

    def test_the_no_key_card_and_the_dashboard_by_keyboard(self):
        with AppWithMetadata(self, metadata_cache("2099-12-31")) as app:
            pass_first_start(app)
            app.session.execute("document.activeElement && document.activeElement.blur();")
            focus_by_tab(app, "no-device-troubleshooting-toggle")
            app.session.press_keys(["\ue007"])
            wait_shown(app, "no-device-troubleshooting", "the help folded out with Enter")
            self.assertTrue(app.text_of("no-device-troubleshooting").startswith("Linux:"))
            scroll_into_view(app, "no-device-troubleshooting")
            self.assert_layout_fits(app, FRAME_REGIONS, "of the no-key card with its help")
            shot(app, "no-key-help")

            app.plug("desk", preset="ctap21")
            self.dashboard_of(app, "the CTAP 2.1 key")
            app.session.execute("document.activeElement && document.activeElement.blur();")
            focus_by_tab(app, "action-options")
            app.session.press_keys(["\ue007"])
            wait_shown(app, "config-dialog", "the option dialog opened with Enter")
            app.click(f'{selector("config-dialog")} [data-testid="dialog-close-cross"]')
            wait_gone(app, "config-dialog")

    def test_the_model_database_dialog_over_a_local_metadata_file(self):
        with AppWithMetadata(self, metadata_cache("2020-01-01")) as app:
            pass_first_start(app)
            app.session.execute("document.activeElement && document.activeElement.blur();")
            focus_by_tab(app, "tool-mds")
            app.session.press_keys(["\ue007"])
            wait_shown(app, "mds-dialog", "the model database dialog opened with Enter")
            app.wait_until(lambda: app.text_of("mds-data-no") == "42", "the stored data number")
            self.assertEqual(app.text_of("mds-next-update"), "2020-01-01")
            language = app.session.execute("return document.documentElement.lang;")
            self.assertEqual(app.text_of("mds-entry-count"), {"ja": "1 機種", "en": "1 models"}[language])
            self.assertIn(LEGAL_HEADER, app.text_of("mds-legal-header"))
            self.assertTrue(shown(app, "mds-stale-notice"), "the stale warning for a date in the past")
            self.assertIsNone(attribute(app, "mds-update", "disabled"))
            for size in (DEFAULT_SIZE, MINIMUM_SIZE):
                set_size(app, size)
                for language in ("ja", "en"):
                    choose_language_behind_dialog(app, language)
                    where = f"of the model database dialog at {size[0]}x{size[1]} in {language}"
                    self.assert_layout_fits(app, [selector("mds-dialog")], where)
                    shot(app, f"mds-{size[0]}x{size[1]}-{language}")
                    scroll_into_view(app, "mds-stale-notice")
                    self.assert_layout_fits(app, [selector("mds-dialog")], where + ", scrolled down")
                    shot(app, f"mds-{size[0]}x{size[1]}-{language}-lower")
            app.session.press_keys([KEYS["Escape"]])
            wait_gone(app, "mds-dialog", "the dialog closed with Escape")
            self.assertEqual(app.session.execute("return document.activeElement?.dataset?.testid ?? null;"), "tool-mds",
                             "focus back where it was")


def choose_language_behind_dialog(app, language):
    """Switches the language while a dialog covers the header, as the language setting does."""
    app.session.execute(
        "const select = document.querySelector('[data-testid=\"language-select\"]');"
        "select.value = arguments[0]; select.dispatchEvent(new Event('change'));", language)
    app.wait_until(lambda: app.session.execute("return document.documentElement.lang;") == language, f"the page in {language}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
