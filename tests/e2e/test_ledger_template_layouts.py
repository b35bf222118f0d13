"""The ledger template editor and the custom-field inputs of the record forms, in WebKit's
MiniBrowser over the front end's fake back end (frontend/dev/ledger-template.html on Vite's dev
server): the inputs of every field kind, the editor with saved, new and removed fields, its
blocked, refused, running and finished saves and its empty state, each in both languages at the
window's default and minimum sizes, photographed and checked for text that is cut off or drawn
over something else. It works the editor from the keyboard as far as a user would, and sees a
field saved in the editor appear in the form."""

import unittest

from zevrin_e2e.dev_page import LANGUAGES, SIZES, WAIT, DevPageTest, selector
from zevrin_e2e.waiting import wait_until
from zevrin_e2e.webdriver import KEYS


def field(field_id, label, field_type, **members):
    return {"id": field_id, "label": label, "fieldType": field_type, "required": False, "defaultValue": None,
            "options": [], "min": None, "max": None, "maxLength": None, "archived": False, **members}


TEMPLATE = {"version": 3, "updatedAt": "2026-10-13T05:06:07+00:00", "fields": [
    field("asset", "資産管理番号 (Asset number)", "text", required=True, maxLength=12),
    field("place", "保管場所と受け渡しの記録 (Storage and hand-over notes)", "multilineText", maxLength=200),
    field("count", "予備の台数 (Spares)", "number", min=0.0, max=10.0, defaultValue=1.0),
    field("issued", "貸与日 (Issued on)", "date"),
    field("old", "旧部署コード (Old department code)", "text", archived=True),
    field("dept", "部署 (Department)", "select", options=["営業部", "開発部", "管理部"], defaultValue="開発部"),
    field("spare", "予備キー (Spare key)", "checkbox"),
]}
VALUES = {"asset": "ZO-2026-000142", "place": "本社 3F キャビネット B\nCabinet B, 3rd floor", "issued": "2026-10-01",
          "spare": True}
EMPTY = {"version": 0, "updatedAt": None, "fields": []}
REFUSED = "TEMPLATE_INVALID: 項目「予備の台数 (Spares)」の種類は変更できません。"

ACTIVE_ELEMENT_SCRIPT = "const active = document.activeElement; return active ? active.dataset.testid || null : null;"
SCROLL_TO_END_SCRIPT = "const body = document.querySelector(arguments[0]); body.scrollTop = body.scrollHeight;"
LABELS_SCRIPT = """
return [...document.querySelectorAll('[data-testid="cf-field"] label')].map((label) => label.textContent.trim());
"""


class LedgerTemplateLayoutTest(DevPageTest):
    PAGE = "ledger-template.html"
    PAGE_OBJECT = "ledgerTemplatePage"
    SCREENSHOT_PREFIX = "ledger-template"

    def focused(self):
        return self.session.execute(ACTIVE_ELEMENT_SCRIPT)

    def press(self, *keys):
        self.session.press_keys(list(keys))

    def scroll_editor_to_end(self):
        self.session.execute(SCROLL_TO_END_SCRIPT, selector("template-body"))

    def form_labels(self):
        return self.session.execute(LABELS_SCRIPT)

    def open_editor_by_keyboard(self):
        self.session.execute(f"document.querySelector('{selector('template-button')}').focus();")
        self.press("\ue007")
        self.wait_shown("template-dialog")
        wait_until(lambda: self.session.execute(
            f"return !document.querySelector('{selector('template-add')}').disabled;"), "the template to load", WAIT)

    def inputs(self, language, size):
        shoot = lambda name: self.shoot(name, "preview-form", language, size)  # noqa: E731
        self.load(language, size)
        self.call("store", TEMPLATE)
        self.wait_shown("custom-field-inputs")
        self.call("setValues", VALUES)
        shoot("inputs")
        self.call("setValues", {"asset": "ZO-2026-000142-EXTRA", "count": "11", "issued": ""})
        self.wait_shown("preview-problem")
        self.session.execute("window.scrollTo(0, document.documentElement.scrollHeight);")
        shoot("inputs-problem")
        self.call("disableForm", True)
        shoot("inputs-disabled")

    def editor(self, language, size):
        shoot = lambda name: self.shoot(name, "template-dialog", language, size)  # noqa: E731
        self.load(language, size)
        self.call("store", TEMPLATE)
        self.open_editor_by_keyboard()
        shoot("editor")
        self.scroll_editor_to_end()
        shoot("editor-end")

        self.click("template-add")
        wait_until(lambda: self.focused() == "template-field-label", "the new field's name to take the focus", WAIT)
        shoot("editor-new-field")
        self.session.press_keys(list("部署 (Department)"))
        wait_until(lambda: self.shown("template-problem"), "the repeated name to be reported", WAIT)
        self.scroll_editor_to_end()
        shoot("editor-problem")
        self.press(KEYS["Home"], KEYS["Delete"], KEYS["Delete"])
        self.session.press_keys(list("社員番号"))
        wait_until(lambda: not self.shown("template-problem"), "the problem to clear", WAIT)

        self.call("hold", "save_ledger_template")
        self.click("template-save")
        shoot("editor-saving")
        self.call("fail", "save_ledger_template", REFUSED)
        self.wait_shown("template-message")
        self.assertEqual(self.session.execute(f"return document.querySelector('{selector('template-body')}').scrollTop;"), 0)
        shoot("editor-refused")

        self.call("answer", "save_ledger_template", {**TEMPLATE, "version": 4, "fields": TEMPLATE["fields"] + [
            field("employee", "社員番号 (Department)", "text")]})
        self.click("template-save")
        wait_until(lambda: self.session.execute(
            f"return document.querySelector('{selector('template-message')}[data-alert-type=\"success\"]') !== null;"),
            "the saved message", WAIT)
        shoot("editor-saved")
        self.press(KEYS["Escape"])
        wait_until(lambda: not self.shown("template-dialog"), "Escape to close the editor", WAIT)
        self.assertEqual(self.focused(), "template-button")
        self.assertIn("社員番号 (Department)", self.form_labels())

    def editor_empty(self, language, size):
        self.load(language, size)
        self.call("store", EMPTY)
        self.open_editor_by_keyboard()
        self.wait_shown("template-no-fields")
        self.shoot("editor-empty", "template-dialog", language, size)

    def test_editor_and_inputs_fit_both_sizes_in_both_languages(self):
        for language in LANGUAGES:
            for size in SIZES:
                with self.subTest(language=language, size=size):
                    self.inputs(language, size)
                    self.editor(language, size)
                    self.editor_empty(language, size)
        self.assertEqual(self.problems, [])


if __name__ == "__main__":
    unittest.main()
