"""The passkey dialog in the real program with software keys that hold passkeys: a key without a
PIN sent to the PIN dialog, the passkeys unlocked with the PIN, searched, and one deleted after its
confirmation, the dialog opened from the key dashboard; and the unsupported view of a CTAP 2.0
key, whose dashboard button is disabled."""

import unittest

from key_dialogs import (ENTER, check_everywhere, open_dialog, open_dialog_of_a_disabled_action, press, set_first_pin,
                         start_with_key, type_into, wait_text)
from test_frame import click, selector, shot, wait_gone, wait_shown
from zevrin_e2e import App

PIN = "2468"
# Names as keys store them: long, in Japanese, and one that looks like markup.
PASSKEYS = [
    {"rpId": "github.com", "rpName": "GitHub", "userName": "octocat", "userDisplayName": "The Octocat"},
    {"rpId": "login.microsoftonline.com", "rpName": "Microsoft",
     "userName": "a.very.long.user.name.for.the.layout@corporate-example.onmicrosoft.com",
     "userDisplayName": "山田 太郎"},
    {"rpId": "shop.example.jp", "rpName": "<b>サンプル</b> ショップ", "userName": "hanako", "userDisplayName": "花子"},
]

CARD_TEXTS_SCRIPT = """
return [...document.querySelectorAll('[data-testid="passkey-card"]')].map((card) =>
  card.querySelector('[data-testid="passkey-rp"]').innerText);
"""


def listed_relying_parties(app):
    return app.session.execute(CARD_TEXTS_SCRIPT)


class PasskeyDialogTest(unittest.TestCase):
    def test_unlock_search_and_delete_passkeys(self):
        with App(self) as app:
            start_with_key(app, "passkeys", "ctap21", "E2E Passkey Key", "CTAP 2.1", passkeys=PASSKEYS)

            open_dialog(app, "passkeys", "passkey-dialog")
            wait_shown(app, "passkey-pin-needed")
            check_everywhere(self, app, "passkey-dialog", "passkeys-pin-needed")
            click(app, "passkey-set-pin")
            wait_gone(app, "passkey-dialog", "the passkey dialog to make way for the PIN dialog")
            set_first_pin(app, PIN)

            open_dialog(app, "passkeys", "passkey-dialog")
            wait_shown(app, "passkey-pin-view")
            type_into(app, "passkey-pin", PIN)
            check_everywhere(self, app, "passkey-dialog", "passkeys-pin")
            press(app, ENTER)
            wait_text(app, "passkey-badge", "Stored: 3", "the passkeys and their counts to be read")
            self.assertEqual(sorted(listed_relying_parties(app)), ["<b>サンプル</b> ショップ", "GitHub", "Microsoft"])
            self.assertEqual(app.texts('[data-testid="passkey-dialog"] b'), [], "a name drawn as markup")
            check_everywhere(self, app, "passkey-dialog", "passkeys-list")

            type_into(app, "passkey-search", "  GITHUB ")
            app.wait_until(lambda: listed_relying_parties(app) == ["GitHub"], "the search to find GitHub only")
            wait_text(app, "passkey-badge", "Stored: 3")
            shot(app, "passkeys-search")
            type_into(app, "passkey-search", "nowhere")
            wait_text(app, "passkey-empty", "No passkeys found matching your search")

            app.session.execute("const field = document.querySelector(arguments[0]); field.value = '';"
                                "field.dispatchEvent(new Event('input'));", selector("passkey-search"))
            app.wait_until(lambda: len(listed_relying_parties(app)) == 3, "the whole list again")
            app.click('[data-credential-id] [data-testid="passkey-delete"]')
            wait_shown(app, "passkey-confirm")
            check_everywhere(self, app, "passkey-dialog", "passkeys-confirm-delete")
            click(app, "passkey-confirm-delete")
            app.wait_until(lambda: len(listed_relying_parties(app)) == 2, "the list without the deleted passkey")
            wait_text(app, "passkey-badge", "Stored: 2")
            listed = app.invoke("list_passkeys", {"pin": PIN})
            self.assertTrue(listed.get("ok"), listed)
            self.assertEqual(len(listed["value"]), 2)

    def test_a_key_without_credential_management_shows_the_unsupported_view(self):
        with App(self) as app:
            start_with_key(app, "old", "ctap20", "E2E CTAP 2.0 Key", "CTAP 2.0")
            open_dialog_of_a_disabled_action(app, "passkeys", "passkey-dialog")
            wait_shown(app, "passkey-unsupported")
            self.assertIn("E2E CTAP 2.0 Key", app.text_of("passkey-unsupported"))
            check_everywhere(self, app, "passkey-dialog", "passkeys-unsupported")


if __name__ == "__main__":
    unittest.main(verbosity=2)
