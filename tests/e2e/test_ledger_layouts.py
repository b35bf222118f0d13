"""The key inventory and the registration and re-registration dialogs in each of their states, in
WebKit's MiniBrowser over the front end's fake back end (frontend/dev/ledger-screens.html on
Vite's dev server): every state in both languages at the window's default and minimum sizes,
screenshot and checked for text that is cut off or drawn over other text, with the keyboard's
Enter and Escape on the way."""

import unittest

from zevrin_e2e.dev_page import ENTER, LANGUAGES, SIZES, WAIT, DevPageTest
from zevrin_e2e.waiting import wait_until
from zevrin_e2e.webdriver import KEYS

FIDO2_WITH_PIN = {"productName": "YubiKey 5 NFC", "hasPin": True, "supportsUserVerification": False}
BIO_KEY = {"productName": "BioPass FIDO2 Pro", "hasPin": True, "supportsUserVerification": True, "supportsBio": True,
           "aaguid": "77010bd7-212a-4fc9-b236-d2ca5e9d4084"}
U2F_KEY = {"productName": "Security Key by Yubico", "protocol": "u2f", "supportsCtap2": False, "versions": ["U2F_V2"],
           "aaguid": "", "hasPin": False}
NO_PIN_KEY = {"productName": "Fresh FIDO2 Key", "hasPin": False}
NOT_NEEDED = "REREGISTER_NOT_NEEDED:travel: このキーは既にこのレコードとして照合できるため、再登録の必要はありません。"
EMPTY_TEMPLATE = {"version": 0, "fields": []}
NEW_RECORD = {"id": "new", "credentialId": "ab", "protocol": "ctap2", "rpId": "ledger.zevrin.invalid",
              "nickname": "YubiKey 5 NFC", "colorTag": "#8B5CF6", "memo": "2 階の金庫\n予備キー",
              "tags": ["本社", "spare"], "productName": "YubiKey 5 NFC", "aaguid": "",
              "registeredAt": "2026-04-03T00:00:00+00:00", "lastConnectedAt": "2026-04-03T00:00:00+00:00"}


class LedgerLayoutTest(DevPageTest):
    PAGE = "ledger-screens.html"
    PAGE_OBJECT = "ledgerScreens"
    SCREENSHOT_PREFIX = "ledger-screens"

    def start(self, language, size, info=FIDO2_WITH_PIN, keys=1, records=True):
        self.load(language, size)
        if records:
            self.call("ledger")
        else:
            self.call("ledger", [], EMPTY_TEMPLATE)
        if keys:
            self.call("connect", keys, info)
        self.wait_shown("screen-inventory")

    def close_with(self, button, dialog):
        """Closes a dialog with its button and waits until its fade is over."""
        self.click(button)
        wait_until(lambda: not self.shown(dialog), f"{dialog} to close", WAIT)

    def focused(self):
        return self.session.execute("return document.activeElement?.dataset.testid ?? null;")

    def record_button(self, record_id, test_id):
        return f'[data-record-id="{record_id}"] [data-testid="{test_id}"]'

    def click_in_record(self, record_id, test_id):
        self.click_at(self.record_button(record_id, test_id))

    # The inventory

    def inventory_states(self, language, size):
        def shoot(name, at_top=True):
            if at_top:
                self.session.execute("window.scrollTo(0, 0);")
            self.shoot(name, "screen-inventory", language, size)

        self.start(language, size, keys=0, records=False)
        self.wait_shown("inventory-empty")
        shoot("inventory-empty")

        self.start(language, size)
        self.wait_shown("record-reregister")
        shoot("inventory-unidentified")

        self.call("current", "desk")
        self.wait_shown("record-active-badge")
        shoot("inventory-current")

        self.click("records-expand-all")
        self.click_in_record("odd", "record-delete")
        self.wait_shown("record-delete-confirm")
        shoot("inventory-delete-confirm", at_top=False)
        self.session.press_keys([KEYS["Escape"]])
        wait_until(lambda: not self.shown("record-delete-confirm"), "Escape to close the confirmation", WAIT)

        self.click_at('[data-testid="inventory-tag-row"] button')
        self.wait_shown("inventory-filter-clear")
        shoot("inventory-filtered")
        self.type_into("inventory-search", "zzz")
        self.wait_shown("inventory-no-match")
        shoot("inventory-no-match")
        self.click("inventory-no-match-clear")

        self.call("current", None)
        self.call("hold", "identify_connected_key")
        self.click("inventory-identify")
        self.wait_shown("inventory-identifying")
        shoot("inventory-identifying")
        self.call("settle", "identify_connected_key", None)
        self.wait_shown("inventory-alert")
        shoot("inventory-identify-failed")

    # The register dialog

    def open_register(self, language, size, info):
        self.start(language, size, info)
        self.call("openRegister")
        self.wait_shown("key-register-dialog")

    def register_states(self, language, size):
        shoot = lambda name: self.shoot(name, "key-register-dialog", language, size)  # noqa: E731
        for name, info in [("register-bio", BIO_KEY), ("register-u2f", U2F_KEY), ("register-no-pin", NO_PIN_KEY)]:
            self.open_register(language, size, info)
            shoot(name)

        self.open_register(language, size, FIDO2_WITH_PIN)
        self.wait_shown("register-pin")
        self.session.press_keys([ENTER])
        wait_until(lambda: self.focused() == "register-pin", "Enter to move to the blank PIN", WAIT)
        self.click("register-submit")
        self.wait_shown("register-alert")
        shoot("register-refused")
        self.click_at("#cf-asset")
        self.session.press_keys(list("A-7"))
        self.call("hold", "register_key")
        self.type_into("register-pin", "123456")
        self.session.press_keys([ENTER])
        self.wait_shown("touch-prompt")
        shoot("register-waiting")
        self.call("settle", "register_key", {"record": NEW_RECORD, "isAlreadyRegistered": False})
        self.wait_shown("register-success")
        shoot("register-success")
        self.session.press_keys([KEYS["Escape"]])
        wait_until(lambda: not self.shown("key-register-dialog"), "Escape to close the dialog", WAIT)

        self.start(language, size)
        self.call("openEdit", "desk")
        self.wait_shown("custom-field-inputs")
        shoot("register-edit")

    # The re-register dialog

    def reregister_states(self, language, size):
        shoot = lambda name: self.shoot(name, "reregister-dialog", language, size)  # noqa: E731
        self.start(language, size, FIDO2_WITH_PIN)
        self.click("records-expand-all")
        self.click_in_record("travel", "record-reregister")
        self.wait_shown("reregister-dialog")
        shoot("reregister-model-mismatch")
        self.close_with("reregister-cancel", "reregister-dialog")

        self.click_in_record("u2f", "record-reregister")
        self.wait_shown("reregister-protocol-mismatch")
        shoot("reregister-protocol-mismatch")
        self.close_with("reregister-cancel", "reregister-dialog")

        self.start(language, size, BIO_KEY)
        self.click_in_record("travel", "record-reregister")
        self.wait_shown("reregister-dialog")
        shoot("reregister-fingerprint")
        self.call("refuse", "reregister_key", NOT_NEEDED)
        self.click("reregister-submit")
        self.wait_shown("reregister-alert")
        shoot("reregister-not-needed")
        self.call("hold", "reregister_key")
        self.click("reregister-use-pin")
        self.type_into("reregister-pin", "123456")
        self.session.press_keys([ENTER])
        self.wait_shown("touch-prompt")
        shoot("reregister-waiting")
        self.call("settle", "reregister_key", {**NEW_RECORD, "id": "travel", "nickname": "Travel key"})
        self.wait_shown("reregister-success")
        shoot("reregister-success")

    def test_every_state_fits_both_sizes_in_both_languages(self):
        for language in LANGUAGES:
            for size in SIZES:
                with self.subTest(language=language, size=size):
                    self.inventory_states(language, size)
                    self.register_states(language, size)
                    self.reregister_states(language, size)
        self.assertEqual(self.problems, [])


if __name__ == "__main__":
    unittest.main()
