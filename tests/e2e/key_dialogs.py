"""What the end-to-end tests of the key dialogs share: opening a dialog, typing into its fields,
switching the language while it is open, and checking and photographing it at both window sizes
in both languages."""

from test_dashboard import choose_language_behind_dialog as set_language, set_size as set_window
from test_frame import pass_first_start, selector, shot, wait_gone, wait_shown
from zevrin_e2e.layout import layout_problems

ENTER = "\ue007"
BACKSPACE = "\ue003"
WINDOW_SIZES = [(1200, 680), (800, 600)]
LANGUAGES = ["ja", "en"]
# A relaid page shows the overlay scrollbar of each area that scrolls for three seconds, drawn over
# everything: at 800x600 the sidebar scrolls, and its scrollbar would lie across the dialog in the
# photograph. A user never sees it there, since nothing behind an open dialog is relaid. Overlay
# scrollbars take no room, nor do scrollbars of no width: hiding them draws what the user sees once
# they have faded, without waiting for the fade (a dialog waiting for a touch may not wait that long).
HIDE_SCROLLBARS_SCRIPT = """
if (!window.__e2eScrollbarsHidden) {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync('*::-webkit-scrollbar { width: 0; height: 0; }');
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  window.__e2eScrollbarsHidden = true;
}
"""

OPEN_DIALOG_SCRIPT = """
const pinia = document.getElementById('app').__vue_app__.config.globalProperties.$pinia;
pinia._s.get('frameDialogs').open(arguments[0]);
"""

# The data-testid of the dialog drawn at the middle of the window: the one in front.
FRONT_DIALOG_SCRIPT = """
const element = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
const dialog = element && element.closest('[role="dialog"]');
return dialog ? dialog.dataset.testid : null;
"""

SCROLL_DOWN_SCRIPT = """
for (const element of document.querySelector(arguments[0]).querySelectorAll('*')) {
  if (['auto', 'scroll'].includes(getComputedStyle(element).overflowY)) element.scrollTop = element.scrollHeight;
}
"""

INPUT_VALUE_SCRIPT = "return document.querySelector(arguments[0]).value;"


def open_dialog(app, dialog_id, test_id):
    """Opens a key dialog with its button on the key dashboard."""
    wait_shown(app, f"action-{dialog_id}", "the key dashboard")
    app.open_by_click(selector(f"action-{dialog_id}"), selector(test_id), f"the {dialog_id} dialog")
    app.wait_for_transitions()


def open_dialog_of_a_disabled_action(app, dialog_id, test_id):
    """Opens a key dialog whose dashboard button a key without the feature disables, as the
    health check's suggestions may still open it: through the frame's dialog store."""
    app.session.execute(OPEN_DIALOG_SCRIPT, dialog_id)
    wait_shown(app, test_id, f"the {dialog_id} dialog to open")
    app.wait_for_transitions()


def type_into(app, test_id, text):
    """Clicks the field and types `text` at its end, as a user does."""
    app.type_into(selector(test_id), text)


def press(app, *keys):
    app.session.press_keys(list(keys))


def value_of(app, test_id):
    return app.session.execute(INPUT_VALUE_SCRIPT, selector(test_id))


def front_dialog(app):
    return app.session.execute(FRONT_DIALOG_SCRIPT)


def wait_text(app, test_id, text, description=None):
    app.wait_until(lambda: app.texts(selector(test_id))[:1] == [text], description or f"{test_id} to read {text!r}")


def plug_and_wait(app, name, preset, product, version, **options):
    """Plugs a key and waits until the page has read its information."""
    app.plug(name, preset=preset, product=product, **options)
    app.wait_until(lambda: app.texts(selector("status-ctap-version"))[:1] == [version], f"{product} to be read")


def set_first_pin(app, pin):
    """Sets the key's first PIN in the PIN dialog, which another dialog has just opened."""
    wait_shown(app, "pin-dialog")
    type_into(app, "pin-new", pin)
    type_into(app, "pin-confirm", pin)
    press(app, ENTER)
    wait_gone(app, "pin-dialog")


def start_with_key(app, name, preset, product, version, **options):
    """Passes the first start, in English, and plugs one key."""
    pass_first_start(app)
    set_language(app, "en")
    plug_and_wait(app, name, preset, product, version, **options)


def check_at(test, app, test_id, name, size, language, scrolled_down=False):
    """Lays the open dialog out at the window size in the language: nothing may be cut off or
    drawn over something else; it is photographed, with what scrolls in it scrolled to its end
    when `scrolled_down`."""
    app.session.execute(HIDE_SCROLLBARS_SCRIPT)
    set_window(app, size)
    set_language(app, language)
    if scrolled_down:
        app.session.execute(SCROLL_DOWN_SCRIPT, selector(test_id))
    app.wait_for_transitions()
    where = f"of {name} at {size[0]}x{size[1]} in {language}"
    test.assertEqual(layout_problems(app, [selector(test_id)]), [], f"layout problems {where}")
    shot(app, f"{name}-{language}-{size[0]}x{size[1]}")


def check_everywhere(test, app, test_id, name, scrolled_down=False):
    """check_at at both window sizes in both languages. Ends at 1200x680 in English."""
    for size in WINDOW_SIZES:
        for language in LANGUAGES:
            check_at(test, app, test_id, name, size, language, scrolled_down)
    set_window(app, WINDOW_SIZES[0])
    set_language(app, "en")
