"""The reset wizard in the real program through the page's bridge: start_reset_wizard runs while
the user unplugs the key, plugs it into another port and touches it, its reset-progress events
reach the page in order, and the command answers null once the key is reset."""

import unittest

from zevrin_e2e import App
from zevrin_e2e.waiting import patience

PRODUCT = "E2E Reset Key"
IDENTITY = {"product": PRODUCT, "serial": "RK-0001"}

# Keeps every reset-progress payload the page receives, beside the page's own listeners.
RECORD_EVENTS_SCRIPT = """
window.__e2eResetEvents = [];
const forward = window.__zevrinEmit;
window.__zevrinEmit = (event, payload) => {
  if (event === 'reset-progress') window.__e2eResetEvents.push(payload);
  if (typeof forward === 'function') forward(event, payload);
};
"""

# Sends the command without waiting: it answers only when the wizard has ended.
START_SCRIPT = """
window.__e2eWizardReply = null;
window.webkit.messageHandlers.zevrin.postMessage(JSON.stringify({ cmd: 'start_reset_wizard', args: {} })).then(
  (reply) => { window.__e2eWizardReply = typeof reply === 'string' ? JSON.parse(reply) : reply; },
  (reason) => { window.__e2eWizardReply = { ok: false, error: 'rejected: ' + String(reason) }; });
"""

STATUS_PILL_SCRIPT = """
const pill = document.querySelector('[data-testid="status-pill"]');
return pill !== null && pill.dataset.connected === 'true';
"""

# The program polls for the key every 150 ms; a step can take a second to show on a busy machine.
STEP_WAIT = patience(15)


class ResetWizardTest(unittest.TestCase):
    def events(self, app):
        return app.session.execute("return window.__e2eResetEvents;")

    def wait_for_step(self, app, step):
        app.wait_until(lambda: any(event["step"] == step for event in self.events(app)), f"the step {step}", STEP_WAIT)

    def test_unplug_replug_into_another_port_and_touch_reset_the_key(self):
        with App(self) as app:
            app.plug("port1", **IDENTITY)
            app.wait_until(lambda: app.session.execute(STATUS_PILL_SCRIPT), "the page to show the key")
            app.session.execute(RECORD_EVENTS_SCRIPT)
            app.session.execute(START_SCRIPT)

            self.wait_for_step(app, "waitingForUnplug")
            app.unplug("port1")
            self.wait_for_step(app, "waitingForInsert")
            app.plug("port2", **IDENTITY)
            self.wait_for_step(app, "waitingForTouch")
            app.touch("port2")

            reply = app.wait_until(lambda: app.session.execute("return window.__e2eWizardReply;"),
                                   "the wizard's answer", STEP_WAIT)
            self.assertEqual(reply, {"ok": True, "value": None})
            self.assertEqual(self.events(app), [
                {"step": "waitingForUnplug", "message": f"セキュリティキー（{PRODUCT}）を PC から取り外してください。",
                 "targetDeviceName": PRODUCT},
                {"step": "waitingForInsert",
                 "message": f"同じセキュリティキー（{PRODUCT}）を USB ポートに再挿入してください。",
                 "targetDeviceName": PRODUCT},
                {"step": "waitingForTouch",
                 "message": "キーの LED が点滅しています。10秒以内にキー本体のセンサーをタッチしてください。",
                 "targetDeviceName": PRODUCT},
                {"step": "success", "message": "セキュリティキーの初期化が完了しました。", "targetDeviceName": None},
            ])
            log = app.app_log_text()
            self.assertIn("Request: startResetWizard", log)
            self.assertRegex(log, r"Request startResetWizard succeeded \(\d+ ms\)")
            app.wait_until(lambda: app.session.execute(STATUS_PILL_SCRIPT), "the page to show the key again")
            app.screenshot("after-reset")

    def test_two_keys_are_refused_at_once(self):
        with App(self) as app:
            app.plug("first", **IDENTITY)
            app.plug("second", preset="ctap20")
            reply = app.invoke("start_reset_wizard")
            self.assertEqual(reply, {"ok": False, "error": "初期化対象キーの確認に失敗しました: MULTIPLE_DEVICES: "
                                                           "複数のセキュリティキーが接続されています。"
                                                           "初期化するキーだけを接続してください。"})
            self.assertEqual(app.invoke("cancel_reset"), {"ok": True, "value": None})


if __name__ == "__main__":
    unittest.main(verbosity=2)
