"""A first start in empty folders: everything the program and its WebKit processes create in
its data, configuration and cache folders (the page's storage, WebKit's cache and databases,
the log) is its user's alone, folders 0700 and files 0600 at most, whatever the umask of the
program's parent (this harness runs with the usual 022)."""

import os
import stat
import unittest
from pathlib import Path

from zevrin_e2e import App

IDENTIFIER = "com.zevrin.ostrel"


def open_entries(folder):
    """Every entry at or below `folder` that group or others may use, with its mode."""
    found = []
    for path in [folder, *folder.rglob("*")]:
        mode = path.lstat().st_mode
        if not stat.S_ISLNK(mode) and mode & 0o077:
            found.append(f"{path.relative_to(folder.parent)} {stat.filemode(mode)}")
    return found


class PrivateFoldersTest(unittest.TestCase):
    def test_a_first_start_leaves_nothing_open_to_group_or_others(self):
        self.assertEqual(os.umask(os.umask(0o022)) & 0o077, 0o022, "the harness's umask would hide the fault")
        with App(self) as app:
            self.assertEqual(app.invoke("get_device_status").get("ok"), True)
            app.end_session()
            folders = [app.root / base / IDENTIFIER for base in ("data", "config", "cache")]
            made = [folder for folder in folders if folder.exists()]
            self.assertIn(app.root / "data" / IDENTIFIER, made)
            self.assertIn(app.root / "cache" / IDENTIFIER, made)
            entries = [path for folder in made for path in folder.rglob("*")]
            self.assertTrue(any(path.name == "app.log" for path in entries), "the log was written")
            self.assertTrue(any("webview" in path.parts for path in entries), "WebKit wrote its storage")
            for folder in made:
                self.assertEqual(open_entries(folder), [], folder)


if __name__ == "__main__":
    unittest.main(verbosity=2)
