"""The ledger's CSV export, the setup wizard and the bulk setup in the real program on software
keys: the CSV written where the (preset) save dialog answered, a new key taken through the wizard
from its PIN to its ledger record, and three new keys plugged one after another on the same port
set up by the bulk setup, each once. Every view is checked for layout and photographed in both
languages."""

import unittest

from key_dialogs import ENTER, check_everywhere, press, start_with_key, type_into
from test_frame import click, pass_first_start, selector, shot, wait_gone, wait_shown
from test_dashboard import choose_language_behind_dialog as set_language
from zevrin_e2e import App
from zevrin_e2e.waiting import patience

PIN = "1234"
NEW_KEY = {"product": "E2E Setup Key"}

SUCCESS_ALERT_SCRIPT = """
return [...document.querySelectorAll('[role="status"], [role="alert"]')].map((node) => node.textContent.trim()).join(' | ');
"""


RELOAD_LEDGER_SCRIPT = """
document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('keyStore').fetchRegisteredKeys();
"""


class CsvApp(App):
    """The program with its save dialog answering a path in the run's own temporary folder."""

    def environment(self):
        environment = super().environment()
        self.saves = self.root / "saves"
        self.saves.mkdir(exist_ok=True)
        self.chosen = self.saves / "ledger.csv"
        environment["ZEVRIN_TEST_SAVE_DIALOG_ANSWER"] = str(self.chosen)
        return environment


def step_of(app):
    return app.session.execute(
        "const node = document.querySelector('[data-testid=\"setup-wizard-dialog\"] [data-step]');"
        "return node ? node.dataset.step : null;")


def wait_step(app, step):
    app.wait_until(lambda: step_of(app) == step, f"the wizard's {step} step")
    app.wait_for_transitions()


def log_statuses(app):
    return app.session.execute(
        "return [...document.querySelectorAll('[data-testid=\"kitting-log-entry\"]')].map((node) => node.dataset.status);")


class SetupTest(unittest.TestCase):
    def answer(self, app, command, args=None):
        reply = app.invoke(command, args)
        self.assertTrue(reply["ok"], f"{command}: {reply}")
        return reply["value"]

    def test_the_ledger_is_exported_as_csv(self):
        with CsvApp(self) as app:
            start_with_key(app, "port1", "ctap21", "E2E Ledger Key", "CTAP 2.1", pin=PIN)
            app.touch("port1")
            self.answer(app, "register_key", {"nickname": "=Desk, left", "colorTag": "#3B82F6", "memo": "", "tags": ["a", "b"],
                                              "pin": PIN, "customFields": None, "allowTouchOnly": False})
            # Registered through the bridge behind the page's back: the page reads the ledger again.
            app.session.execute(RELOAD_LEDGER_SCRIPT)
            click(app, "tab-inventory")
            wait_shown(app, "inventory-csv", "the CSV button")
            app.wait_until(lambda: app.find(selector("inventory-csv")).attribute("disabled") is None, "the CSV button to be enabled")
            click(app, "inventory-csv")
            app.wait_until(lambda: "Exported 1 key(s) to CSV." in app.session.execute(SUCCESS_ALERT_SCRIPT), "the export's message")
            text = app.chosen.read_bytes()
            self.assertTrue(text.startswith(b"\xef\xbb\xbfNickname,Model,AAGUID,Type,Color,Tags,Memo,Registered,Last connected,Updated\r\n"))
            rows = text.decode("utf-8-sig").split("\r\n")
            self.assertEqual(len(rows), 3)
            self.assertEqual(rows[2], "")
            self.assertTrue(rows[1].startswith("\"'=Desk, left\",E2E Ledger Key,"), rows[1])
            self.assertIn(",FIDO2,#3B82F6,a; b,,", rows[1])
            self.assertIn("Export ledger CSV succeeded", app.app_log_text())
            shot(app, "csv-exported-en")

    def test_a_new_key_goes_through_the_setup_wizard(self):
        with App(self) as app:
            start_with_key(app, "port1", "ctap21", NEW_KEY["product"], "CTAP 2.1")
            wait_shown(app, "setup-banner", "the setup banner of a key without a PIN")
            click(app, "setup-banner-start")
            wait_step(app, "welcome")
            check_everywhere(self, app, "setup-wizard-dialog", "setup-wizard-welcome")

            click(app, "setup-wizard-start")
            wait_step(app, "pin")
            type_into(app, "setup-wizard-new-pin", "12")
            wait_shown(app, "setup-wizard-pin-message", "the too-short message")
            type_into(app, "setup-wizard-new-pin", "34")
            type_into(app, "setup-wizard-confirm-pin", PIN)
            check_everywhere(self, app, "setup-wizard-dialog", "setup-wizard-pin")
            press(app, ENTER)

            wait_step(app, "register")
            check_everywhere(self, app, "setup-wizard-dialog", "setup-wizard-register")
            click(app, "setup-wizard-nickname")
            app.session.execute("const field = document.querySelector(arguments[0]); field.select();", selector("setup-wizard-nickname"))
            press(app, *list("Front desk"))
            app.touch("port1")
            click(app, "setup-wizard-submit")

            wait_step(app, "done")
            self.assertIn('Registered in the ledger as "Front desk"', app.texts(selector("setup-wizard-done"))[0])
            check_everywhere(self, app, "setup-wizard-dialog", "setup-wizard-done")
            click(app, "setup-wizard-finish")
            wait_gone(app, "setup-wizard-dialog", "the wizard to close")
            wait_gone(app, "setup-banner", "the banner to go once the key has a PIN")
            records = self.answer(app, "get_registered_keys")
            self.assertEqual([record["nickname"] for record in records], ["Front desk"])
            self.assertIn("Register key to ledger succeeded", app.app_log_text())

    def test_three_keys_plugged_one_after_another_are_set_up(self):
        with App(self) as app:
            pass_first_start(app)
            set_language(app, "en")
            click(app, "tab-kitting")
            wait_shown(app, "screen-kitting", "the bulk setup screen")
            click(app, "kitting-change-pin")
            type_into(app, "kitting-pin", PIN)
            type_into(app, "kitting-pin-confirm", PIN)
            click(app, "kitting-register")
            type_into(app, "kitting-prefix", "K-")
            check_everywhere(self, app, "screen-kitting", "kitting-settings")
            click(app, "kitting-start")
            app.wait_until(lambda: app.find(selector("screen-kitting")).attribute("data-phase") == "waitingKey", "the run to start")

            for number in range(1, 4):
                app.plug("port1", product=f"E2E Batch Key {number}")
                app.touch("port1")
                app.wait_until(lambda: len(log_statuses(app)) == number, f"key {number} to be logged", patience(30))
                app.wait_until(lambda: app.find(selector("screen-kitting")).attribute("data-phase") == "waitingRemoval",
                               f"the run to ask for key {number} to be unplugged")
                if number == 1:
                    check_everywhere(self, app, "screen-kitting", "kitting-after-first-key")
                app.unplug("port1")
                app.wait_until(lambda: app.find(selector("screen-kitting")).attribute("data-phase") == "waitingKey",
                               f"the run to wait for key {number + 1}")

            self.assertEqual(log_statuses(app), ["success", "success", "success"])
            records = self.answer(app, "get_registered_keys")
            self.assertEqual(sorted(record["nickname"] for record in records), ["K-001", "K-002", "K-003"])
            check_everywhere(self, app, "screen-kitting", "kitting-three-keys")
            for language in ["ja", "en"]:
                set_language(app, language)
                app.session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'end' });", selector("kitting-log"))
                shot(app, f"kitting-log-{language}")

            click(app, "tab-settings")
            wait_shown(app, "kitting-leave-dialog", "the question before leaving a running bulk setup")
            check_everywhere(self, app, "kitting-leave-dialog", "kitting-leave")
            click(app, "kitting-leave-confirm")
            wait_gone(app, "kitting-leave-dialog", "the bulk setup to stop")


if __name__ == "__main__":
    unittest.main(verbosity=2)
