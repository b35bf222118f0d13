"""The key ledger in the real program through its screens, with a software key that has a PIN: the
key registered from the dashboard with a nickname, colour, memo, tags and custom fields, then seen
on the dashboard and in the inventory; after a restart of the program identified by touch from both
screens (and with its PIN through the bridge, as no screen asks for one); reset with the reset
wizard and put back under its record from the inventory; and a field added in the template editor
showing in the registration and edit forms. The key steps are photographed in both languages."""

import json
import unittest

from key_dialogs import ENTER, open_dialog, press, set_first_pin, start_with_key, value_of, wait_text
from test_dashboard import choose_language_behind_dialog as set_language
from test_frame import selector, shot, wait_gone, wait_shown
from zevrin_e2e import App
from zevrin_e2e.waiting import patience
from zevrin_e2e.layout import layout_problems

APP_IDENTIFIER = "com.zevrin.ostrel"
PIN = "1234"
NEW_PIN = "5678"
PRODUCT = "E2E Ledger Key"
SERIAL = "LK-0001"
NICKNAME = "Finance desk key"
COLOUR = "#8B5CF6"
MEMO_LINES = ["Second drawer", "spare"]
TAGS_TEXT = " finance, ,spare "
# The wizard waits for each step while it polls for the key every 150 ms.
STEP_WAIT = patience(15)


def field(field_id, label, field_type, **members):
    return {"id": field_id, "label": label, "fieldType": field_type, "required": False, "defaultValue": None,
            "options": [], "min": None, "max": None, "maxLength": None, "archived": False, **members}


TEMPLATE = {"version": 1, "updatedAt": "2026-10-13T05:06:07+00:00", "fields": [
    field("asset", "資産番号 (Asset)", "text", required=True, maxLength=20),
    field("count", "Spares", "number", min=0.0, max=10.0),
    field("site", "Site", "select", options=["Tokyo", "Osaka"], defaultValue="Tokyo"),
]}
FIELD_VALUES = {"asset": "A-100", "count": "7"}
# The input of the field the test adds in the template editor, which names it itself.
NEW_FIELD_INPUT = '[data-testid="key-register-dialog"] [data-testid="cf-field"]:last-child input'

FIELD_LABELS_SCRIPT = """
return [...document.querySelectorAll(arguments[0] + ' [data-testid="cf-field"]')]
  .map((field) => field.querySelector('label').textContent.replace('*', '').trim());
"""
SCROLL_INTO_VIEW_SCRIPT = "document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });"
STEP_SCRIPT = "return document.querySelector(arguments[0])?.dataset.step ?? null;"


class AppWithTemplate(App):
    """The program started with the custom-field template already stored in its data folder."""

    def environment(self):
        environment = super().environment()
        if self.earlier_run is None:
            folder = self.root / "data" / APP_IDENTIFIER
            folder.mkdir(mode=0o700)
            (folder / "ledger_template.json").write_text(json.dumps(TEMPLATE, indent=2), encoding="utf-8")
        return environment


def click(app, css):
    """Clicks as a user does, once the click can land (scrolled into view, also within a
    dialog's own scrolling area)."""
    app.click(css)


def text_content(app, test_id):
    """The element's text as written, line breaks included: innerText gives a space for a line
    break that only `white-space: pre-line` shows."""
    return app.session.execute("return document.querySelector(arguments[0]).textContent.trim();", selector(test_id))


def field_labels(app, dialog):
    return app.session.execute(FIELD_LABELS_SCRIPT, selector(dialog))


def ledger(app):
    reply = app.invoke("get_registered_keys")
    if not reply["ok"]:
        raise AssertionError(f"get_registered_keys: {reply}")
    return reply["value"]


def photograph(test, app, region, name):
    """The window in Japanese and in English (the language the test reads texts in), the region
    checked for text that is cut off or drawn over something else."""
    for language in ("ja", "en"):
        set_language(app, language)
        app.wait_for_transitions()
        test.assertEqual(layout_problems(app, [selector(region)]), [], f"layout problems of {name} in {language}")
        shot(app, f"{name}-{language}")


def register_from_dashboard(test, app, key):
    """Registers the plugged key through the dashboard's register dialog with every member."""
    click(app, selector("register-key"))
    wait_shown(app, "key-register-dialog")
    test.assertEqual(value_of(app, "register-nickname"), PRODUCT)
    test.assertEqual(field_labels(app, "key-register-dialog"), [item["label"] for item in TEMPLATE["fields"]])
    app.type_into(selector("register-nickname"), NICKNAME, replace=True)
    click(app, f'{selector("register-color")}[aria-label="{COLOUR}"]')
    app.type_into(selector("register-memo"), MEMO_LINES[0])
    press(app, ENTER)
    press(app, *MEMO_LINES[1])
    app.type_into(selector("register-tags"), TAGS_TEXT)
    for field_id, text in FIELD_VALUES.items():
        app.type_into(f"#cf-{field_id}", text)
    app.type_into(selector("register-pin"), PIN)
    photograph(test, app, "key-register-dialog", "register-filled")
    click(app, selector("register-submit"))
    wait_shown(app, "touch-prompt", "the dialog to ask for a touch")
    photograph(test, app, "key-register-dialog", "register-waiting")
    app.touch(key)
    wait_shown(app, "register-success", "the registration to succeed")
    wait_text(app, "register-success-nickname", NICKNAME)
    photograph(test, app, "key-register-dialog", "register-success")
    click(app, selector("register-success-close"))
    wait_gone(app, "key-register-dialog")


class LedgerScreensTest(unittest.TestCase):
    def assert_record(self, record, credential_id=None):
        self.assertEqual(record["nickname"], NICKNAME)
        self.assertEqual(record["colorTag"], COLOUR)
        self.assertEqual(record["memo"], "\n".join(MEMO_LINES))
        self.assertEqual(record["tags"], ["finance", "spare"])
        self.assertEqual(record["customFields"], {"asset": "A-100", "count": 7.0, "site": "Tokyo"})
        if credential_id is not None:
            self.assertEqual(record["credentialId"], credential_id)

    def assert_inventory_card(self, app):
        wait_text(app, "connected-key-nickname", NICKNAME)
        wait_shown(app, "record-details", "the identified key's card to open by itself")
        self.assertEqual(app.texts(selector("record-nickname")), [NICKNAME])
        self.assertEqual(text_content(app, "record-memo"), "\n".join(MEMO_LINES))
        self.assertEqual(app.texts(selector("record-tag")), ["#finance", "#spare"])
        self.assertEqual(app.texts(selector("record-custom-value")), ["A-100", "7", "Tokyo"])

    def test_register_see_and_identify_after_a_restart(self):
        with AppWithTemplate(self, keep_folders=True) as first:
            start_with_key(first, "desk", "ctap21", PRODUCT, "CTAP 2.1", serial=SERIAL, pin=PIN)
            register_from_dashboard(self, first, "desk")
            (record,) = ledger(first)
            self.assert_record(record)

            wait_text(first, "key-title", NICKNAME)
            wait_shown(first, "badge-identified")
            self.assertIn("\n".join(MEMO_LINES), text_content(first, "record-notes"))
            photograph(self, first, "identity-card", "dashboard-registered")
            click(first, selector("tab-inventory"))
            wait_shown(first, "screen-inventory")
            self.assert_inventory_card(first)
            photograph(self, first, "screen-inventory", "inventory-registered")
            first.keep_plugged("desk")

        with App(self, after=first) as second:
            set_language(second, "en")
            wait_text(second, "key-title", PRODUCT, "the dashboard of a key not identified yet")
            wait_shown(second, "badge-connected")
            click(second, selector("identify-key"))
            wait_shown(second, "identifying-prompt", "the dashboard to ask for a touch")
            photograph(self, second, "identity-card", "dashboard-identifying")
            second.touch("desk")
            wait_text(second, "identify-alert", f"Identified key '{NICKNAME}'")
            wait_text(second, "key-title", NICKNAME)
            photograph(self, second, "identity-card", "dashboard-identified")

            click(second, selector("tab-inventory"))
            self.assert_inventory_card(second)
            click(second, selector("inventory-identify"))
            wait_shown(second, "inventory-identifying")
            second.touch("desk")
            wait_text(second, "inventory-alert", f"Identified as '{NICKNAME}'")
            photograph(self, second, "screen-inventory", "inventory-identified")

            second.touch("desk")
            reply = second.invoke("identify_connected_key", {"pin": PIN})
            self.assertTrue(reply["ok"], reply)
            self.assertEqual(reply["value"]["id"], record["id"])
            (after,) = ledger(second)
            self.assert_record(after, record["credentialId"])
            self.assertGreater(after["lastConnectedAt"], record["lastConnectedAt"])

    def register_again(self, app):
        """The registered key registered once more from the inventory: the dialog closes and the
        frame names the record the key already has."""
        click(app, selector("tab-inventory"))
        click(app, selector("inventory-register"))
        wait_shown(app, "key-register-dialog")
        app.type_into("#cf-asset", "A-200")
        app.type_into(selector("register-pin"), PIN)
        press(app, ENTER)
        app.touch("desk")
        wait_gone(app, "key-register-dialog", "the dialog to close on a key already registered")
        wait_text(app, "already-registered-notice", "Already Registered Key Detected\n"
                  f"This security key is already registered as '{NICKNAME}'. Displayed existing registration data.")
        photograph(self, app, "main-area", "inventory-already-registered")
        click(app, selector("tab-settings"))

    def reset_with_wizard(self, app):
        """Resets the key from the dashboard: unplugged, plugged into another port, touched."""
        step = lambda: app.session.execute(STEP_SCRIPT, f'{selector("reset-dialog")} [data-step]')  # noqa: E731
        open_dialog(app, "reset", "reset-dialog")
        click(app, selector("reset-consent"))
        click(app, selector("reset-start"))
        app.wait_until(lambda: step() == "waitingForUnplug", "the wizard to ask for the key out", STEP_WAIT)
        app.unplug("desk")
        app.wait_until(lambda: step() == "waitingForInsert", "the wizard to ask for the key in", STEP_WAIT)
        app.plug("port2", product=PRODUCT, serial=SERIAL, pin=PIN)
        app.wait_until(lambda: step() == "waitingForTouch", "the wizard to ask for a touch", STEP_WAIT)
        app.touch("port2")
        wait_shown(app, "reset-success", "the reset to succeed")
        click(app, selector("reset-close"))
        wait_gone(app, "reset-dialog")

    def test_reset_reregister_and_a_new_template_field(self):
        with AppWithTemplate(self) as app:
            start_with_key(app, "desk", "ctap21", PRODUCT, "CTAP 2.1", serial=SERIAL, pin=PIN)
            register_from_dashboard(self, app, "desk")
            (record,) = ledger(app)
            self.register_again(app)
            (again,) = ledger(app)
            self.assertEqual({**again, "lastConnectedAt": ""}, {**record, "lastConnectedAt": ""})
            self.assertGreater(again["lastConnectedAt"], record["lastConnectedAt"])

            self.reset_with_wizard(app)
            app.wait_until(lambda: f'keep the ledger information of "{NICKNAME}".' in app.text_of("reset-notice"),
                           "the notice of the reset naming the record")
            photograph(self, app, "main-area", "dashboard-after-reset")
            open_dialog(app, "pin", "pin-dialog")
            set_first_pin(app, NEW_PIN)

            click(app, selector("tab-inventory"))
            wait_shown(app, "connected-key-unidentified")
            click(app, selector("record-reregister"))
            wait_shown(app, "reregister-dialog")
            app.type_into(selector("reregister-pin"), NEW_PIN)
            photograph(self, app, "reregister-dialog", "reregister-form")
            press(app, ENTER)
            wait_shown(app, "touch-prompt", "the dialog to ask for a touch")
            app.touch("port2")
            wait_shown(app, "reregister-success", "the re-registration to succeed")
            photograph(self, app, "reregister-dialog", "reregister-success")
            click(app, selector("reregister-close"))
            wait_gone(app, "reregister-dialog")
            wait_text(app, "connected-key-nickname", NICKNAME)
            (renewed,) = ledger(app)
            self.assertEqual(renewed["id"], record["id"])
            self.assertNotEqual(renewed["credentialId"], record["credentialId"])
            self.assert_record(renewed)

            self.add_template_field(app, "Owner")
            click(app, selector("inventory-register"))
            wait_shown(app, "key-register-dialog")
            self.assertEqual(field_labels(app, "key-register-dialog")[-1], "Owner")
            app.session.execute(SCROLL_INTO_VIEW_SCRIPT, NEW_FIELD_INPUT)
            photograph(self, app, "key-register-dialog", "register-with-new-field")
            click(app, selector("register-cancel"))
            wait_gone(app, "key-register-dialog")

            click(app, selector("record-edit"))
            wait_shown(app, "key-register-dialog")
            self.assertEqual(value_of(app, "register-nickname"), NICKNAME)
            self.assertEqual(app.session.execute("return document.querySelector('#cf-asset').value;"), "A-100")
            app.type_into(NEW_FIELD_INPUT, "Operations")
            photograph(self, app, "key-register-dialog", "edit-with-new-field")
            click(app, selector("register-submit"))
            wait_shown(app, "register-success", "the edit to be saved")
            click(app, selector("register-success-close"))
            wait_gone(app, "key-register-dialog")
            self.assertEqual(app.texts(selector("record-custom-value")), ["A-100", "7", "Tokyo", "Operations"])
            (edited,) = ledger(app)
            added = {key: value for key, value in edited["customFields"].items() if key not in ("asset", "count", "site")}
            self.assertEqual(list(added.values()), ["Operations"])
            self.assertEqual(edited["customFields"], {**renewed["customFields"], **added})
            photograph(self, app, "screen-inventory", "inventory-edited")

    def add_template_field(self, app, label):
        click(app, selector("inventory-template"))
        wait_shown(app, "template-dialog")
        app.wait_until(lambda: app.session.execute(
            "return !document.querySelector(arguments[0]).disabled;", selector("template-add")), "the template to load")
        click(app, selector("template-add"))
        app.session.press_keys(list(label))
        click(app, selector("template-save"))
        wait_shown(app, "template-message", "the save's outcome")
        photograph(self, app, "template-dialog", "template-saved")
        click(app, selector("template-close"))
        wait_gone(app, "template-dialog")


if __name__ == "__main__":
    unittest.main(verbosity=2)
