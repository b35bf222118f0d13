"""Saving from the page in the real program: a file is written only where the save dialog
answered (a test build's dialog answers the preset path ZEVRIN_TEST_SAVE_DIALOG_ANSWER without
being shown), a path with a NUL is refused instead of cut, only a written file may be revealed,
a disguised URL is not opened, and the program's folders and files are its user's alone."""

import os
import stat
import unittest

from zevrin_e2e import App

PDF_BASE64 = "JVBERi0xLjQK"  # "%PDF-1.4\n"
NOT_CHOSEN = "保存ダイアログで選ばれた場所ではありません"


def mode_of(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class SavingApp(App):
    """The program with its save dialog answering a path in the run's own temporary folder."""

    def environment(self):
        environment = super().environment()
        self.saves = self.root / "saves"
        self.saves.mkdir(exist_ok=True)
        self.chosen = str(self.saves / "certificate.pdf")
        environment["ZEVRIN_TEST_SAVE_DIALOG_ANSWER"] = self.chosen
        return environment


class SavingTest(unittest.TestCase):
    def save(self, app, path):
        return app.invoke("save_binary_file", {"filePath": path, "dataBase64": PDF_BASE64})

    def test_files_are_written_only_where_the_dialog_answered(self):
        with SavingApp(self) as app:
            self.assertEqual(self.save(app, app.chosen),
                             {"ok": False, "error": f"ファイルの保存に失敗しました ({app.chosen}): {NOT_CHOSEN}"})
            self.assertEqual(app.invoke("plugin:opener|reveal_item_in_dir", {"path": app.chosen}),
                             {"ok": False,
                              "error": f"cannot reveal `{app.chosen}`: not a file the program wrote in this run"})

            self.assertEqual(app.invoke("plugin:dialog|save", {"defaultPath": "certificate.pdf"}),
                             {"ok": True, "value": app.chosen})
            self.assertEqual(self.save(app, app.chosen), {"ok": True, "value": None})
            self.assertEqual((app.saves / "certificate.pdf").read_bytes(), b"%PDF-1.4\n")
            self.assertEqual(mode_of(app.chosen), 0o600)

            other = str(app.saves / "other.pdf")
            self.assertEqual(self.save(app, other),
                             {"ok": False, "error": f"ファイルの保存に失敗しました ({other}): {NOT_CHOSEN}"})
            self.assertEqual(self.save(app, app.chosen + "\0.bashrc"),
                             {"ok": False, "error": f"ファイルの保存に失敗しました ({app.chosen}\\x00.bashrc): "
                                                    "パスに制御文字が含まれています"})
            self.assertEqual(sorted(entry.name for entry in app.saves.iterdir()), ["certificate.pdf"])

            url = "https://bank.example@evil.example/"
            self.assertEqual(app.invoke("plugin:opener|open_url", {"url": url}),
                             {"ok": False, "error": f"not allowed to open URL `{url}`: a user name (\"@\") or a "
                                                    "backslash in the host part is not accepted"})
            self.assertEqual(app.invoke("plugin:app|name"), {"ok": True, "value": "Zevrin Ostrel"})

            app.end_session()
            data = next((app.root / "data").iterdir())
            self.assertEqual(mode_of(data), 0o700)
            self.assertEqual(mode_of(data / "logs"), 0o700)
            self.assertEqual(mode_of(data / "logs" / "app.log"), 0o600)
            log = app.app_log_text()
            self.assertIn("Save file succeeded", log)
            self.assertNotIn("\0", log)
            self.assertIn("certificate.pdf\\x00.bashrc", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
