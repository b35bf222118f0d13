"""The developer tools in the real program, developer mode switched on from the keyboard: the
JWT decoder on its sample token and on a text file dropped on the window and read by the back end
(and only that file), the CBOR converter on its sample, and the AAGUID lookup of the software
key's model in a stored metadata cache."""

import tempfile
import unittest
from pathlib import Path

from test_dashboard import CTAP21_AAGUID_KEY, AppWithMetadata, metadata_cache
from test_frame import click, open_dev_tools, pass_first_start, selector, shot, wait_shown
from zevrin_e2e.file_drag import drag_file_onto

# {"alg":"none","typ":"JWT"} . {"sub":"<b>e2e</b>"} with an empty signature part
MARKUP_TOKEN = "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.eyJzdWIiOiI8Yj5lMmU8L2I-In0."


class DevToolsTest(unittest.TestCase):
    def test_a_jwt_a_cbor_value_and_an_aaguid_through_the_tools(self):
        with AppWithMetadata(self, metadata_cache("2099-01-01")) as app:
            app.plug("desk")
            pass_first_start(app)
            open_dev_tools(app)

            click(app, "dev-tool-jwt")
            wait_shown(app, "jwt-result", "the sample token parsed")
            self.assertIn('"alg": "HS256"', app.text_of("jwt-header"))
            self.assertIn('"sub": "zevrin-devel"', app.text_of("jwt-payload"))
            self.assertTrue(app.text_of("jwt-signature").startswith("HEX:"))
            app.type_into(selector("jwt-search"), "zevrin")
            app.wait_until(lambda: app.text_of("jwt-match-count") == "1 of 1", "the payload search")
            shot(app, "dev-jwt-sample")

            with tempfile.TemporaryDirectory() as folder:
                token_file = Path(folder) / "token.jwt"
                token_file.write_text(f"\n{MARKUP_TOKEN}\n", encoding="utf-8")
                drag_file_onto(app, token_file, selector("jwt-input"))
                app.wait_until(lambda: '"sub": "<b>e2e</b>"' in app.text_of("jwt-payload"), "the dropped token parsed")
                self.assertTrue(app.text_of("jwt-file-label").startswith("token.jwt"))
                read = app.invoke("dev_read_file_text", {"path": str(token_file)})
                self.assertEqual(read, {"ok": True, "value": f"\n{MARKUP_TOKEN}\n"})
                beside = Path(folder) / "beside.jwt"
                beside.write_text(MARKUP_TOKEN, encoding="utf-8")
                refused = app.invoke("dev_read_file_text", {"path": str(beside)})
                self.assertFalse(refused["ok"])
                self.assertIn("not a file dropped on the window in this run", refused["error"])
            click(app, "jwt-clear")
            app.type_into(selector("jwt-input"), MARKUP_TOKEN)
            app.wait_until(lambda: '"sub": "<b>e2e</b>"' in app.text_of("jwt-payload"), "the typed token parsed")
            self.assertEqual(app.session.execute("return document.querySelectorAll('[data-testid=\"jwt-payload\"] b').length;"), 0)
            wait_shown(app, "jwt-no-signature")
            shot(app, "dev-jwt-typed")

            click(app, "dev-tool-converter")
            wait_shown(app, "dev-converter")
            click(app, "cbor-sample")
            app.wait_until(lambda: '"name": "Alice"' in "".join(app.texts(selector("cbor-output"))), "the sample decoded")
            self.assertEqual(app.text_of("cbor-byte-count"), "(43 bytes)")
            shot(app, "dev-converter-cbor")
            click(app, "cbor-encode-mode")
            click(app, "cbor-sample")
            app.wait_until(lambda: app.texts(selector("cbor-output")) == [
                "a466616374697665f563616765181e646e616d6565416c6963656474616773826561646d696e6475736572"],
                "the sample encoded")
            shot(app, "dev-converter-encode")

            click(app, "dev-tool-aaguid")
            wait_shown(app, "dev-aaguid")
            app.type_into(selector("aaguid-input"), CTAP21_AAGUID_KEY.upper())
            app.wait_until(lambda: app.texts(selector("aaguid-normalised")) == ["5f3b7c1e-2121-4d0a-9b61-0c2e514e2121"],
                           "the normalised AAGUID")
            click(app, "aaguid-search")
            wait_shown(app, "aaguid-entry", "the model's entry")
            self.assertIn("Zevrin Soft Key", app.text_of("aaguid-model"))
            click(app, "aaguid-details")
            self.assertIn('"description": "Zevrin Soft Key 2.1"', app.text_of("aaguid-raw"))
            shot(app, "dev-aaguid-entry")

            click(app, "aaguid-sample")
            wait_shown(app, "aaguid-not-found", "the sample model, not in the cache")
            shot(app, "dev-aaguid-not-found")


if __name__ == "__main__":
    unittest.main(verbosity=2)
