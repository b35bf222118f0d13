"""The key ledger through the real program's bridge on a software key: a registration with every
member the user gives (nickname, colour, memo, tags, custom fields), the list, an identification
with a touch, and a factory reset after which the key is re-registered under its old record."""

import re
import unittest

from zevrin_e2e import App

PIN = "1234"
KEY = {"product": "E2E Ledger Key", "serial": "LK-0001", "pin": PIN}

TEMPLATE = {
    "version": 0,
    "updatedAt": None,
    "fields": [
        {"id": "asset", "label": "資産番号", "fieldType": "text", "required": True, "defaultValue": None,
         "options": [], "min": None, "max": None, "maxLength": 20, "archived": False},
        {"id": "count", "label": "Count", "fieldType": "number", "required": False, "defaultValue": None,
         "options": [], "min": 0, "max": 100, "maxLength": None, "archived": False},
        {"id": "site", "label": "Site", "fieldType": "select", "required": False, "defaultValue": "Tokyo",
         "options": ["Tokyo", "Osaka"], "min": None, "max": None, "maxLength": None, "archived": False},
    ],
}

REGISTRATION = {
    "nickname": "経理部のキー",
    "colorTag": "#8B5CF6",
    "memo": "引き出しの中\nspare",
    "tags": ["finance", "spare"],
    "pin": PIN,
    "customFields": {"asset": "  A-100  ", "count": "7"},
    "allowTouchOnly": False,
}

UTC_TIME = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00")

STATUS_PILL_SCRIPT = """
const pill = document.querySelector('[data-testid="status-pill"]');
return pill !== null && pill.dataset.connected === 'true';
"""


class LedgerRecordsTest(unittest.TestCase):
    def answer(self, app, command, args=None):
        reply = app.invoke(command, args)
        self.assertTrue(reply["ok"], f"{command}: {reply}")
        return reply["value"]

    def refusal(self, app, command, args=None):
        reply = app.invoke(command, args)
        self.assertFalse(reply["ok"], f"{command}: {reply}")
        return reply["error"]

    def plug_key(self, app):
        app.plug("port1", **KEY)
        app.wait_until(lambda: app.session.execute(STATUS_PILL_SCRIPT), "the page to show the key")

    def test_register_list_identify_reset_and_reregister(self):
        with App(self) as app:
            self.plug_key(app)
            self.answer(app, "save_ledger_template", {"template": TEMPLATE})

            app.touch("port1")
            result = self.answer(app, "register_key", REGISTRATION)
            self.assertFalse(result["isAlreadyRegistered"])
            record = result["record"]
            self.assertEqual(record["nickname"], "経理部のキー")
            self.assertEqual(record["colorTag"], "#8B5CF6")
            self.assertEqual(record["memo"], "引き出しの中\nspare")
            self.assertEqual(record["tags"], ["finance", "spare"])
            self.assertEqual(record["customFields"], {"asset": "A-100", "count": 7.0, "site": "Tokyo"})
            self.assertEqual(record["protocol"], "ctap2")
            self.assertEqual(record["productName"], "E2E Ledger Key")
            self.assertEqual(record["aaguid"], "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121")
            self.assertRegex(record["registeredAt"], UTC_TIME)
            self.assertEqual(self.answer(app, "get_registered_keys"), [record])

            # The same key again: its record, not a second one.
            app.touch("port1")
            again = self.answer(app, "register_key", REGISTRATION)
            self.assertTrue(again["isAlreadyRegistered"])
            self.assertEqual(again["record"]["id"], record["id"])

            app.touch("port1")
            identified = self.answer(app, "identify_connected_key", {"pin": PIN})
            self.assertEqual(identified["id"], record["id"])
            self.assertEqual(identified["updatedAt"], record["updatedAt"])

            app.touch("port1")
            self.assertEqual(
                self.refusal(app, "reregister_key", {"recordId": record["id"], "pin": PIN, "allowModelMismatch": False}),
                f"REREGISTER_NOT_NEEDED:{record['id']}: このキーは既にこのレコードとして照合できるため、再登録の必要はありません。")

            # A factory reset: plugged in again, reset within ten seconds with a touch, a new PIN.
            app.unplug("port1")
            self.plug_key(app)
            app.touch("port1")
            self.assertIsNone(self.answer(app, "reset_device"))
            self.assertIsNone(self.answer(app, "set_pin", {"pin": "5678"}))
            app.touch("port1")
            self.assertIsNone(self.answer(app, "identify_connected_key", {"pin": "5678"}))

            app.touch("port1")
            renewed = self.answer(app, "reregister_key",
                                  {"recordId": record["id"], "pin": "5678", "allowModelMismatch": False})
            self.assertNotEqual(renewed["credentialId"], record["credentialId"])
            for kept in ("id", "nickname", "colorTag", "memo", "tags", "customFields", "registeredAt"):
                self.assertEqual(renewed[kept], record[kept], kept)
            self.assertEqual(renewed["updatedAt"], renewed["lastConnectedAt"])
            self.assertEqual(self.answer(app, "get_registered_keys"), [renewed])

            app.touch("port1")
            self.assertEqual(self.answer(app, "identify_connected_key", {"pin": "5678"})["id"], record["id"])

            log = app.app_log_text()
            for line in ("Register key to ledger succeeded", "Identify key: matched",
                         "The key is already registered in the ledger", "Re-register key succeeded",
                         "Identify key: not in the ledger"):
                self.assertIn(line, log)
            self.assertNotIn(PIN, log)
            self.assertNotIn("5678", log)


if __name__ == "__main__":
    unittest.main()
