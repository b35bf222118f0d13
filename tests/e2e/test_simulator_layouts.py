"""The five training simulators in WebKit's MiniBrowser (frontend/dev/simulators.html on Vite's dev
server), each worked through its main states by clicks as a learner would, in both languages at the
window's default and minimum sizes, photographed and checked for text that is cut off or drawn over
something else."""

import unittest

from zevrin_e2e.dev_page import LANGUAGES, SIZES, WAIT, DevPageTest, selector
from zevrin_e2e.waiting import wait_until

SCROLL_TO_SCRIPT = "document.querySelector(arguments[0]).scrollIntoView({ block: 'start' });"
STATUS_SCRIPT = "return document.querySelector(arguments[0]).dataset.status;"


class SimulatorLayoutTest(DevPageTest):
    PAGE = "simulators.html"
    PAGE_OBJECT = "simulatorsPage"
    SCREENSHOT_PREFIX = "simulators"

    def scroll_to(self, test_id):
        self.session.execute(SCROLL_TO_SCRIPT, selector(test_id))

    def shoot_at(self, name, test_id, language, size):
        self.wait_shown(test_id)
        self.scroll_to(test_id)
        self.shoot(name, "simulator-stage", language, size)

    def wait_status(self, status):
        wait_until(lambda: self.session.execute(STATUS_SCRIPT, selector("fido-domain-demo")) == status,
                   f"the origin-binding simulator to reach {status}", WAIT)

    def pin_retry(self, language, size):
        self.call("show", "pinRetry")
        self.shoot_at("pin-start", "pin-retry-demo", language, size)
        for button in ["wrong"] * 3 + ["replug"] + ["wrong"] * 3 + ["replug", "wrong", "wrong"]:
            self.click(f"pin-{button}")
        self.shoot_at("pin-blocked", "pin-retry-demo", language, size)

    def phishing(self, language, size):
        self.call("show", "phishing")
        self.shoot_at("phishing-mail", "phishing-demo", language, size)
        self.click("phishing-open-link")
        self.click("phishing-hint-toggle")
        self.click("demo-insert-dummy")
        self.shoot_at("phishing-site", "phishing-site", language, size)
        self.click("phishing-sign-in")
        self.shoot_at("phishing-captured", "phishing-captured", language, size)

    def totp(self, language, size):
        self.call("show", "totp")
        self.shoot_at("totp-password", "totp-demo", language, size)
        self.click("totp-phase-2")
        self.click("demo-insert-dummy")
        self.click("totp-next")
        self.click("totp-copy")
        self.click("totp-verify")
        self.shoot_at("totp-intercepted", "totp-intercepted", language, size)

    def fido_domain(self, language, size):
        self.call("show", "fidoDomain")
        self.shoot_at("fido-start", "fido-domain-demo", language, size)
        self.click("fido-start")
        self.wait_status("waitingTouch")
        self.shoot_at("fido-touch", "fido-genuine-flow", language, size)
        self.click("fido-touch")
        self.wait_status("result")
        self.shoot_at("fido-success", "fido-success", language, size)
        self.click("fido-to-phishing")
        self.shoot_at("fido-look-alike-start", "fido-domain-demo", language, size)
        self.click("fido-start")
        self.wait_status("result")
        self.shoot_at("fido-blocked", "fido-look-alike-flow", language, size)

    def register_auth(self, language, size):
        self.call("show", "registerAuth")
        self.click("register-auth-tab-b")
        for name in ("bob", "carol"):
            self.session.execute(f"document.querySelector('{selector('register-auth-register-name')}').value = '';")
            self.type_into("register-auth-register-name", name)
            self.click("register-auth-register")
            self.click("register-auth-fingerprint")
            self.wait_shown("register-auth-result")
        self.click("register-auth-sign-in")
        self.wait_shown("register-auth-pin")
        self.shoot_at("register-verify", "register-auth-log", language, size)
        self.type_into("register-auth-pin", "1234")
        self.click("register-auth-pin-ok")
        self.wait_shown("register-auth-chooser")
        self.shoot_at("register-chooser", "register-auth-log", language, size)
        self.click("register-auth-tab-manage")
        self.click("register-auth-delete")
        self.shoot_at("register-manage", "register-auth-manage", language, size)

    def test_simulators_fit_both_sizes_in_both_languages(self):
        for language in LANGUAGES:
            for size in SIZES:
                with self.subTest(language=language, size=size):
                    self.load(language, size)
                    self.pin_retry(language, size)
                    self.phishing(language, size)
                    self.totp(language, size)
                    self.fido_domain(language, size)
                    self.register_auth(language, size)
        self.assertEqual(self.problems, [])


if __name__ == "__main__":
    unittest.main()
