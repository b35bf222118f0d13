"""get_device_info through the real bridge: the selected key's information and, as its last
member, the metadata entry of its model from the metadata stored in the program's data folder
(mds.json, as an update leaves it); null for a key whose model the metadata cannot name."""

import json
import unittest

from zevrin_e2e import App
from zevrin_e2e.waiting import patience

IDENTIFIER = "com.zevrin.ostrel"
# The model of the software key's ctap21 preset.
MODEL_AAGUID = "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121"

METADATA = {
    "legalHeader": "Test metadata",
    "no": 12,
    "nextUpdate": "2099-01-01",
    "fetchedAt": "2025-06-01T12:00:00+00:00",
    "entries": {
        MODEL_AAGUID.replace("-", ""): {
            "legalHeader": "",
            "description": "Zevrin Test Key 2.1",
            "friendlyNames": {"en-US": "Test Key", "ja-JP": "テストキー"},
            "authenticatorVersion": 3,
            "icon": None,
            "statusReports": [{"status": "FIDO_CERTIFIED_L1", "effectiveDate": "2024-01-01",
                               "authenticatorVersion": 3, "url": None, "certificationDescriptor": None}],
            "timeOfLastStatusChange": "2024-01-01",
        }
    },
}

MODEL_ENTRY = {
    "description": "Zevrin Test Key 2.1",
    "friendlyNames": {"en-US": "Test Key", "ja-JP": "テストキー"},
    "icon": None,
    "authenticatorVersion": 3,
    "certification": "FIDO_CERTIFIED_L1",
    "notCertified": False,
    "securityNotices": [],
    "updateAvailable": False,
    "timeOfLastStatusChange": "2024-01-01",
}

MEMBERS = [
    "connected", "productName", "vid", "pid", "protocol", "supportsCtap2", "supportsU2f", "u2fVersion",
    "ctaphidProtocolVersion", "deviceVersion", "capabilityFlags", "versions", "aaguid", "hasPin", "pinRetries",
    "uvRetries", "supportsBio", "supportsCredMgmt", "supportsResidentKey", "supportsUserPresence",
    "supportsUserVerification", "maxMsgSize", "extensions", "minPinLength", "forcePinChange", "alwaysUv",
    "supportsAuthnrCfg", "supportsSetMinPinLength", "mds",
]


# As App.invoke, but the reply comes back as the page received it, JSON text, so that the order
# of its members survives (WebDriver hands objects over without their order).
INVOKE_AS_TEXT_SCRIPT = """
const [cmd, args, done] = arguments;
window.webkit.messageHandlers.zevrin.postMessage(JSON.stringify({ cmd, args })).then(
  (reply) => done(typeof reply === 'string' ? reply : JSON.stringify(reply)),
  (reason) => done(JSON.stringify({ ok: false, error: 'rejected: ' + String(reason) })));
"""


class MetadataApp(App):
    """The program with metadata stored in its data folder before it starts."""

    def environment(self):
        environment = super().environment()
        folder = self.root / "data" / IDENTIFIER
        folder.mkdir(mode=0o700, exist_ok=True)
        cache = folder / "mds.json"
        cache.write_text(json.dumps(METADATA, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")
        cache.chmod(0o600)
        return environment


class DeviceInfoTest(unittest.TestCase):
    def device_info(self, app):
        reply = json.loads(app.session.execute_async(INVOKE_AS_TEXT_SCRIPT, "get_device_info", {}, timeout=patience(35)))
        self.assertTrue(reply.get("ok"), reply)
        info = reply["value"]
        self.assertEqual(list(info), MEMBERS)
        return info

    def test_key_information_carries_its_models_metadata_entry(self):
        with MetadataApp(self) as app:
            app.plug("desk", preset="ctap21", product="Desk Key")
            app.wait_until(lambda: app.invoke("get_device_status")["value"]["deviceCount"] == 1, "the key listed")
            info = self.device_info(app)
            self.assertEqual(info["productName"], "Desk Key")
            self.assertEqual(info["protocol"], "ctap2")
            self.assertEqual(info["aaguid"], MODEL_AAGUID)
            self.assertEqual(info["mds"], MODEL_ENTRY)

            app.plug("travel", preset="u2f-only", product="Travel Key")
            app.wait_until(lambda: app.invoke("get_device_status")["value"]["deviceCount"] == 2, "both keys listed")
            devices = app.invoke("get_device_status")["value"]["devices"]
            travel = next(device["id"] for device in devices if device["productName"] == "Travel Key")
            selected = app.invoke("select_device", {"deviceId": travel})
            self.assertTrue(selected.get("ok"), selected)
            self.assertEqual(selected["value"]["selectedDeviceId"], travel)

            info = self.device_info(app)
            self.assertEqual(info["protocol"], "u2f")
            self.assertEqual(info["aaguid"], "")
            self.assertIsNone(info["mds"])

            log = app.app_log_text()
            self.assertIn("[zevrin_ostrel_lib::device::client] Request: getDeviceInfo", log)
            self.assertIn("[zevrin_ostrel_lib::device::client] Request getDeviceInfo succeeded (", log)
            self.assertIn("[zevrin_ostrel_lib::device::client] Request selectDevice succeeded (", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
