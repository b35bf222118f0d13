"""Fingerprints through the real bridge: a software key with a sensor enrols a finger while
bio-enroll-progress events reach the page, the finger gets a name too long for the key, which the
program keeps on its own across a restart (the key stays plugged meanwhile), and removing the
finger drops the name."""

import json
import unittest

from zevrin_e2e import App

PIN = "1234"
# 24 bytes of UTF-8: more than the 15 the software key keeps.
NAME = "右手の親指の指紋"

# Records the enrolment's events as the page's bridge receives them, before handing them on.
RECORD_PROGRESS_SCRIPT = """
const heard = window.__bioProgress = [];
const deliver = window.__zevrinEmit;
window.__zevrinEmit = (name, payload) => {
  if (name === 'bio-enroll-progress') heard.push(payload);
  deliver(name, payload);
};
"""

EXPECTED_PHASES = ["waiting_touch", "lift_finger", "waiting_touch", "lift_finger", "waiting_touch", "lift_finger",
                   "waiting_touch", "completed"]


def names_of(app):
    reply = app.invoke("list_fingerprints", {"pin": PIN})
    if not reply.get("ok"):
        raise AssertionError(f"list_fingerprints failed: {reply}")
    return {entry["templateId"]: entry["friendlyName"] for entry in reply["value"]}


def stored_names(app):
    """fingerprints.json in the program's data folder, read as JSON; None when there is none."""
    for stored in (app.root / "data").glob("*/fingerprints.json"):
        return json.loads(stored.read_text(encoding="utf-8"))
    return None


class FingerprintTest(unittest.TestCase):
    def test_a_finger_is_enrolled_named_kept_across_a_restart_and_removed(self):
        first = App(self, keep_folders=True)
        with first:
            first.plug("bio", preset="ctap21", product="E2E Bio Key", pin=PIN, bio="both")
            first.session.execute(RECORD_PROGRESS_SCRIPT)

            reply = first.invoke("start_bio_enroll", {"pin": PIN, "friendlyName": None})
            self.assertTrue(reply.get("ok"), reply)
            template_id = reply["value"]["templateId"]
            self.assertEqual(reply["value"], {"templateId": template_id, "friendlyName": "指紋"})

            events = first.session.execute("return window.__bioProgress;")
            self.assertEqual([event["phase"] for event in events], EXPECTED_PHASES)
            self.assertEqual([event["remainingSamples"] for event in events], [4, 3, 3, 2, 2, 1, 1, 0])
            self.assertEqual(events[0]["message"], "センサーに指を置いてください")
            self.assertEqual(events[-1]["message"], "指紋の登録が完了しました！")
            self.assertEqual(events[-1]["templateId"], template_id)
            self.assertTrue(all(event["templateId"] is None for event in events[:-1]), events)

            reply = first.invoke("set_fingerprint_name", {"templateId": template_id, "name": f" {NAME}\u3000", "pin": PIN})
            self.assertEqual(reply, {"ok": True, "value": None})
            self.assertEqual(names_of(first), {template_id: NAME})
            first.keep_plugged("bio")

        with App(self, after=first) as second:
            self.assertEqual(stored_names(second), {template_id: NAME})
            self.assertEqual(names_of(second), {template_id: NAME})

            reply = second.invoke("remove_fingerprint", {"templateId": template_id, "pin": PIN})
            self.assertEqual(reply, {"ok": True, "value": None})
            self.assertEqual(names_of(second), {})
            self.assertEqual(stored_names(second), {})

            second.end_session()
            log = second.app_log_text()
            self.assertIn("[INFO][zevrin_ostrel_lib::device::client] Request: startBioEnroll\n", log)
            self.assertIn("[INFO][zevrin_ostrel_lib::device::client] Request removeFingerprint succeeded (", log)
            self.assertIn("[WARN][zevrin_ostrel_lib::commands] [set_fingerprint_name] Security key hardware "
                          "rename skipped/failed (指紋の名前変更に失敗しました (1st: 0x03 CTAP1_ERR_INVALID_LENGTH, "
                          "2nd: 0x03 CTAP1_ERR_INVALID_LENGTH)), stored in local database.\n", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
