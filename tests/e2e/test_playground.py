"""The WebAuthn playground in the real program with software keys: a registration and an
authentication through the PIN dialog, with the signature checked against the credential the
session keeps, shown in both languages; the key selector held while a registration waits for
its touch, so the credential stays with the key that made it; and a registration whose exclusion
list is longer than the key takes, which still carries the challenge it shows."""

import hashlib
import json
import unittest

from zevrin_e2e import App
from key_dialogs import type_into
from test_frame import choose, click, pass_first_start, selector, shot, shown, wait_shown

PIN = "1234"
SELECTOR_DISABLED_SCRIPT = "return document.querySelector(arguments[0])?.disabled ?? null;"


def language_is(app, language):
    return app.session.execute("return document.documentElement.lang;") == language


def scroll_to(app, test_id):
    app.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'start'});", selector(test_id))


def register_entries(app):
    return app.session.execute("return document.querySelectorAll(arguments[0]).length;",
                               selector("playground-log-register"))


def raw_result(app, kind):
    """The result the log entry of `kind` shows as raw data, the newest first."""
    text = app.session.execute(
        "return document.querySelector(arguments[0] + ' pre')?.textContent ?? null;", selector(f"playground-log-{kind}"))
    return json.loads(text) if text else None


class PlaygroundTest(unittest.TestCase):
    def run_with_pin(self, app, button, kind):
        click(app, button)
        wait_shown(app, "playground-pin-dialog", f"the PIN dialog before the {kind}")
        type_into(app, "playground-pin-input", PIN)
        app.touch("desk")
        click(app, "playground-pin-submit")
        app.wait_until(lambda: raw_result(app, kind) is not None, f"the {kind} in the log")
        return raw_result(app, kind)

    def test_the_key_selector_is_held_while_a_registration_waits_for_its_touch(self):
        with App(self) as app:
            pass_first_start(app)
            app.plug("desk", product="E2E Desk Key")
            app.plug("spare", product="E2E Spare Key")
            wait_shown(app, "device-selector", "the key selector with two keys")
            status = app.invoke("get_device_status")["value"]
            selected = status["selectedDeviceId"]
            product = next(device["productName"] for device in status["devices"] if device["id"] == selected)
            selected_key = {"E2E Desk Key": "desk", "E2E Spare Key": "spare"}[product]
            wait_shown(app, "screen-dashboard", "the selected key's dashboard")
            click(app, "tab-playground")
            wait_shown(app, "playground-view")

            type_into(app, "playground-user-name", "bob")
            click(app, "playground-register")
            app.wait_until(lambda: "Request: playgroundRegister" in app.app_log_text(), "the registration sent to the key")
            self.assertTrue(app.session.execute(SELECTOR_DISABLED_SCRIPT, selector("device-selector")),
                            "the key selector during the registration's touch wait")
            shot(app, "playground-selector-held")
            app.touch(selected_key)
            app.wait_until(lambda: raw_result(app, "register") is not None, "the registration in the log")
            registered = raw_result(app, "register")
            self.assertEqual(registered["userName"], "bob")
            self.assertEqual(app.invoke("get_device_status")["value"]["selectedDeviceId"], selected)
            self.assertIn("bob", app.text_of("playground-credentials"))
            app.wait_until(lambda: app.session.execute(SELECTOR_DISABLED_SCRIPT, selector("device-selector")) is False,
                           "the key selector free again")

    def test_a_registration_and_an_authentication_in_both_languages(self):
        with App(self) as app:
            pass_first_start(app)
            choose(app, "language-select", "ja")
            app.wait_until(lambda: language_is(app, "ja"), "the page in Japanese")
            app.plug("desk", preset="ctap21", pin=PIN)
            wait_shown(app, "screen-dashboard", "the key's dashboard")
            click(app, "tab-playground")
            wait_shown(app, "playground-view")
            rp_id = app.text_of("playground-rp-id")

            type_into(app, "playground-user-name", "  alice ")
            registered = self.run_with_pin(app, "playground-register", "register")
            self.assertEqual(registered["userName"], "alice")
            self.assertIn(registered["rpId"], rp_id)
            self.assertEqual(registered["flags"]["userVerified"], True)
            self.assertEqual(app.text_of("playground-alert"), "登録に成功しました。結果は下のログをご覧ください。")
            self.assertIn("alice", app.text_of("playground-credentials"))
            shot(app, "playground-register-ja")

            authenticated = self.run_with_pin(app, "playground-authenticate", "authenticate")
            [assertion] = authenticated["assertions"]
            self.assertEqual(assertion["credentialId"], registered["credentialId"])
            self.assertEqual(assertion["signatureVerified"], True)
            self.assertEqual(assertion["rpIdHashMatches"], True)
            self.assertEqual(authenticated["discoverable"], False)
            self.assertEqual(app.text_of("playground-alert"), "alice として認証に成功しました。")
            shot(app, "playground-alert-ja")
            scroll_to(app, "playground-log")
            self.assertIn("署名: OK", app.text_of("playground-log-authenticate"))
            shot(app, "playground-authenticate-ja")

            choose(app, "language-select", "en")
            app.wait_until(lambda: language_is(app, "en"), "the page in English")
            scroll_to(app, "playground-log")
            self.assertIn("Signature: OK", app.text_of("playground-log-authenticate"))
            shot(app, "playground-authenticate-en")
            app.click(f'{selector("playground-log-register")} button[aria-expanded]')
            scroll_to(app, "playground-log-register")
            self.assertIn("EdDSA (-8)", app.text_of("playground-log-register"))
            shot(app, "playground-register-en")

    def open_playground_on(self, app, key):
        """Shows the playground once the page has read `key`, the only key plugged: the
        dashboard shows it first, so that the playground is not drawn anew while it is used."""
        if not shown(app, "screen-dashboard"):
            click(app, "tab-settings")
        wait_shown(app, "screen-dashboard", f"the dashboard of key {key}")
        click(app, "tab-playground")
        wait_shown(app, "playground-view")

    def register_touch_only(self, app, key, user_name):
        """Registers `user_name` on `key` with a touch; the result the log shows."""
        app.type_into(selector("playground-user-name"), user_name, replace=True)
        before = register_entries(app)
        app.touch(key)
        click(app, "playground-register")
        app.wait_until(lambda: register_entries(app) == before + 1, f"the registration on key {key} in the log")
        return raw_result(app, "register")

    def test_an_exclusion_list_longer_than_the_key_takes_keeps_the_shown_challenge(self):
        # Nine credentials of one user name, each on a key of its own: the tenth key (taking 8
        # ids in a list, as the preset reports) gets all nine as its exclusion list.
        with App(self) as app:
            pass_first_start(app)
            for number in range(1, 10):
                key = f"key{number}"
                app.plug(key, preset="ctap21")
                self.open_playground_on(app, key)
                registered = self.register_touch_only(app, key, "dave")
                self.assertEqual(registered["userName"], "dave")
                app.unplug(key)
                app.wait_until(lambda: app.text_of("status-text") == "No Key Connected", f"the page without key {key}")

            request_log = app.root / "key10-requests.json"
            app.plug("key10", preset="ctap21", request_log=request_log)
            self.open_playground_on(app, "key10")
            click(app, "playground-advanced")
            choose(app, "playground-attestation", "direct")
            registered = self.register_touch_only(app, "key10", "dave")
            self.assertEqual(registered["attestation"], "direct")
            self.assertEqual(registered["attestationType"], "basic")
            self.assertEqual(registered["attestationVerified"], True)
            # The raw result, scrolled to its challenge: what the key signed the hash of.
            app.click(f'{selector("playground-log-register")} summary')
            app.session.execute("const pre = document.querySelector(arguments[0] + ' pre');"
                                "pre.scrollTop = pre.scrollHeight; pre.scrollIntoView({block: 'center'});",
                                selector("playground-log-register"))
            self.assertIn(registered["challenge"], app.text_of("playground-log-register"))
            shot(app, "playground-register-nine-excluded")
            app.unplug("key10")

            shown_hash = hashlib.sha256(bytes.fromhex(registered["challenge"])).hexdigest()
            made = [request for request in json.loads(request_log.read_text()) if request["command"] == 1]
            # The whole list, refused; then, after the silent probes, the first eight.
            self.assertEqual([request["excludeList"] for request in made], [9, 8])
            self.assertEqual([request["clientDataHash"] for request in made], [shown_hash, shown_hash])


if __name__ == "__main__":
    unittest.main()
