"""Backups in the real program, through the backup dialog: a password backup is exported, shown
by the inspection and imported into an empty profile, which then holds the ledger again; a
backup sealed with a software key is exported and imported with that key's touch. The save
dialog of a test build answers ZEVRIN_TEST_SAVE_DIALOG_ANSWER without being shown; a file is
chosen in the page as a file input hands it over."""

import time
import unittest

from key_dialogs import start_with_key, type_into
from test_frame import click, wait_shown
from zevrin_e2e import App
from zevrin_e2e.waiting import patience

PIN = "1234"
PASSWORD = "correct horse"
TOUCH_GAP_SECONDS = 1.5
CHOOSE_FILE_SCRIPT = """
const [name, text] = arguments;
const input = document.querySelector('[data-testid="backup-file-input"]');
const transfer = new DataTransfer();
transfer.items.add(new File([text], name));
input.files = transfer.files;
input.dispatchEvent(new Event('change', { bubbles: true }));
"""


class BackupApp(App):
    """The program with its save dialog answering a path in the run's own folder."""

    def environment(self):
        environment = super().environment()
        self.saved = self.root / "saves" / "ledger.zevrin"
        self.saved.parent.mkdir(exist_ok=True)
        environment["ZEVRIN_TEST_SAVE_DIALOG_ANSWER"] = str(self.saved)
        return environment


class BackupTest(unittest.TestCase):
    def answer(self, app, command, args=None):
        reply = app.invoke(command, args)
        self.assertTrue(reply["ok"], f"{command}: {reply}")
        return reply["value"]

    def open_dialog(self, app):
        click(app, "tool-backup")
        wait_shown(app, "backup-dialog", "the backup dialog to open")
        app.wait_for_transitions()

    def message(self, app):
        texts = app.texts('[data-testid="backup-message"]')
        return texts[0] if texts else ""

    def wait_for_message(self, app, start):
        app.wait_until(lambda: self.message(app).startswith(start), f"the message {start!r}", timeout=patience(60))

    def register_key(self, app):
        start_with_key(app, "port1", "ctap21", "E2E Backup Key", "CTAP 2.1", serial="BK-0001", pin=PIN)
        app.touch("port1")
        return self.answer(app, "register_key", {"nickname": "金庫のキー", "colorTag": "#10B981", "memo": "二段目",
                                                  "tags": ["safe"], "pin": PIN, "allowTouchOnly": False})["record"]

    def choose_file(self, app, name, text):
        click(app, "backup-tab-import")
        app.session.execute(CHOOSE_FILE_SCRIPT, name, text)
        app.wait_until(lambda: app.texts('[data-testid="backup-file-card"]'), "the file's card")

    def test_password_backup_restores_the_ledger_into_an_empty_profile(self):
        with BackupApp(self) as app:
            self.register_key(app)
            ledger = self.answer(app, "get_registered_keys")
            self.open_dialog(app)
            click(app, "backup-method-password")
            type_into(app, "backup-password", PASSWORD)
            type_into(app, "backup-password-confirm", PASSWORD)
            click(app, "backup-export")
            self.wait_for_message(app, "Backup file saved to:")
            self.assertEqual(app.text_of("backup-saved-path"), str(app.saved))
            backup = app.saved.read_text(encoding="utf-8")
            info = self.answer(app, "inspect_backup_file", {"backupContent": backup})
            self.assertEqual((info["format"], info["encryptionMethod"], info["hasCredentialId"]),
                             ("zevrin-key-backup", "password", False))

        with BackupApp(self) as empty:
            start_with_key(empty, "port1", "ctap21", "E2E Other Key", "CTAP 2.1")
            self.assertEqual(self.answer(empty, "get_registered_keys"), [])
            self.open_dialog(empty)
            self.choose_file(empty, "ledger.zevrin", backup)
            self.assertIn("Password", empty.text_of("backup-file-method"))
            type_into(empty, "backup-import-password", PASSWORD)
            click(empty, "backup-import")
            self.wait_for_message(empty, "Successfully imported backup")
            self.assertEqual(empty.text_of("backup-summary-text"), "Registered keys: 1 (Added: 1, Updated: 0)")
            empty.screenshot("password import")
            self.assertEqual(self.answer(empty, "get_registered_keys"), ledger)

    def test_security_key_backup_opens_with_the_same_key(self):
        with BackupApp(self) as app:
            self.register_key(app)
            ledger = self.answer(app, "get_registered_keys")
            self.open_dialog(app)
            self.assertEqual(app.find('[data-testid="backup-method-hmac"]').attribute("aria-checked"), "true")
            type_into(app, "backup-export-pin", PIN)
            click(app, "backup-export")
            wait_shown(app, "touch-prompt", "the touch prompt")
            # One touch for the backup credential, one for its secret: signals sent at once may
            # arrive as one.
            app.touch("port1")
            time.sleep(TOUCH_GAP_SECONDS)
            app.touch("port1")
            self.wait_for_message(app, "Backup file saved to:")
            backup = app.saved.read_text(encoding="utf-8")
            self.assertIn('"method": "hmac-secret"', backup)

            self.answer(app, "delete_registered_key", {"id": ledger[0]["id"]})
            self.choose_file(app, "ledger.zevrin", backup)
            self.assertIn("E2E Backup Key", app.text_of("backup-file-card") + " ".join(app.texts("p")))
            type_into(app, "backup-import-pin", PIN)
            click(app, "backup-import")
            app.touch("port1")
            self.wait_for_message(app, "Successfully imported backup")
            app.screenshot("security key import")
            self.assertEqual(self.answer(app, "get_registered_keys"), ledger)


if __name__ == "__main__":
    unittest.main(verbosity=2)
