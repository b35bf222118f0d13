"""Clicks that land where they aim.

WebKit's driver clicks at an element's centre wherever that point is: under the sticky header,
below the window, on a dialog still fading in or on a button that moves while the page lays out.
On a loaded machine such a click reaches the dashboard's background, and the test then waits in
vain for what the button opens. Here an element is brought into view and clicked only once it is
shown, enabled, at rest and the topmost element at the point the pointer goes to; the page then
confirms that the click event reached it. A click that cannot land fails with the reason."""

import sys
import time

from .waiting import WaitTimeout, patience, wait_until
from .webdriver import KEYS

# Brings the element into view when its centre is outside the window or covered, then answers where a click
# would land: {x, y} in the window, or why not yet. Neither the element nor what holds it may still
# fade or slide in (a screen scrolls back to its top when its fade ends), and the rectangle must be
# the one measured two frames earlier (a reflow still moves it otherwise).
AIM_SCRIPT = """
const [css, done] = arguments;
const element = document.querySelector(css);
if (element === null) { done({ why: 'no element matches ' + css }); return; }
const centre = () => {
  const box = element.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, width: box.width, height: box.height };
};
const reachable = (point) => {
  if (point.x < 0 || point.y < 0 || point.x >= innerWidth || point.y >= innerHeight) return false;
  const hit = document.elementFromPoint(point.x, point.y);
  return hit !== null && (hit === element || element.contains(hit));
};
let before = centre();
// Out of the window, or under a sticky header or footer of what scrolls it.
if (!reachable(before)) {
  element.scrollIntoView({ block: 'center', inline: 'center' });
  before = centre();
}
requestAnimationFrame(() => requestAnimationFrame(() => {
  const now = centre();
  const describe = (node) => node === null ? 'nothing' :
    '<' + node.tagName.toLowerCase() + (node.closest('[data-testid]') ? ' in ' + node.closest('[data-testid]').dataset.testid : '') + '>';
  if (!element.isConnected) { done({ why: 'the element left the page' }); return; }
  if (now.width === 0 || now.height === 0 || getComputedStyle(element).visibility === 'hidden') {
    done({ why: 'the element is not shown' }); return;
  }
  if (element.disabled || element.closest('fieldset:disabled') !== null || element.getAttribute('aria-disabled') === 'true') {
    done({ why: 'the element is disabled' }); return;
  }
  const settling = document.getAnimations().some((animation) => animation.playState === 'running' &&
    animation.effect !== null && animation.effect.getComputedTiming().endTime !== Infinity &&
    animation.effect.target instanceof Element && animation.effect.target.contains(element));
  if (settling) { done({ why: 'the element is still fading or sliding in' }); return; }
  if (now.x !== before.x || now.y !== before.y || now.width !== before.width || now.height !== before.height) {
    done({ why: 'the element is moving' }); return;
  }
  if (now.x < 0 || now.y < 0 || now.x >= innerWidth || now.y >= innerHeight) {
    done({ why: 'the element lies outside the window' }); return;
  }
  const hit = document.elementFromPoint(now.x, now.y);
  if (hit === null || !(hit === element || element.contains(hit))) {
    done({ why: 'the element is covered at its centre by ' + describe(hit) }); return;
  }
  done({ x: Math.floor(now.x), y: Math.floor(now.y) });
}));
"""

# Notes where the next click event goes, to tell a click that landed from one that went astray.
WATCH_SCRIPT = """
// What a click can set off; a dialog's panel takes the focus only by script (tabindex -1) and is
// the ground around its fields.
const CONTROLS = 'a, button, input, select, textarea, label, summary, [role="button"], [role="option"], ' +
  '[role="tab"], [tabindex]:not([tabindex="-1"])';
const element = document.querySelector(arguments[0]);
window.__zoClickLanding = { seen: false };
window.addEventListener('click', (event) => {
  const target = event.target;
  const describe = target.closest && target.closest('[data-testid]') ?
    '<' + target.tagName.toLowerCase() + ' in ' + target.closest('[data-testid]').dataset.testid + '>' :
    '<' + (target.tagName || 'document').toLowerCase() + '>';
  const control = target.closest && target.closest(CONTROLS);
  const box = element.getBoundingClientRect();
  window.__zoClickLanding = { seen: true, landed: element === target || element.contains(target), on: describe,
                              onControl: control !== null && control !== undefined, at: performance.now(),
                              where: `event at ${event.clientX},${event.clientY}, element then at ` +
                                     `${Math.round(box.left)},${Math.round(box.top)} ${Math.round(box.width)}x${Math.round(box.height)}` +
                                     (element.isConnected ? '' : ' (no longer in the page)') };
}, { capture: true, once: true });
"""

# The landing once the click event has come, else null.
LANDING_SCRIPT = "return window.__zoClickLanding?.seen ? window.__zoClickLanding : null;"
VALUE_SCRIPT = "return document.querySelector(arguments[0])?.value ?? null;"
SELECT_TEXT_SCRIPT = "document.querySelector(arguments[0]).select();"
FOCUSED_SCRIPT = "return document.activeElement !== null && document.activeElement === document.querySelector(arguments[0]);"
# How often a click that reached only the plain ground beside its element is aimed again.
MISSED_CLICK_ATTEMPTS = 3
# GTK's default double-click time is 400 ms; a little more, for a loaded machine's event times.
DOUBLE_CLICK_SECONDS = 0.6


class ClickNotLanded(AssertionError):
    """A click could not be aimed at its element, or reached something else; or a field did not
    take what was typed into it."""


def click(session, css, description=None):
    """Clicks the element matching `css` in the session's window as a user does, once the click
    can land on it, and answers the page's time of the click event (performance.now(), in
    milliseconds)."""
    what = description or css
    aim = {}

    def aimed():
        answer = session.execute_async(AIM_SCRIPT, css)
        aim.clear()
        aim.update(answer or {"why": "no answer"})
        return "x" in aim

    try:
        wait_until(aimed, f"{what} to be clickable", patience(10))
    except WaitTimeout:
        raise ClickNotLanded(f"cannot click {what}: {aim.get('why', 'no answer')}") from None
    for attempt in range(1, MISSED_CLICK_ATTEMPTS + 1):
        landing = _click_once(session, css, what, aim)
        if landing is not None and landing["landed"]:
            return landing["at"]
        # A click that reached only the plain ground around its element (it moved between the
        # aim and the click) did nothing, nor did one whose events the page never got (under
        # load WebKit's driver now and then loses a pointer action; the page acts on clicks
        # only): either is aimed again. One that reached another control may have done
        # something, and fails.
        if landing is None:
            missed = f"the click on {what} at {aim['x']},{aim['y']} reached no element of the page"
        else:
            missed = f"the click on {what} at {aim['x']},{aim['y']} landed on {landing['on']} ({landing['where']})"
        if (landing is not None and landing["onControl"]) or attempt == MISSED_CLICK_ATTEMPTS:
            raise ClickNotLanded(missed)
        print(f"{missed}; aiming again", file=sys.stderr)
        wait_until(aimed, f"{what} to be clickable", patience(10))


def _click_once(session, css, what, aim):
    """Clicks at the aimed point and answers where the click event went, or None when none came."""
    point = (aim["x"], aim["y"])
    _not_a_double_click(session, point)
    session.execute(WATCH_SCRIPT, css)
    session.pointer_click(*point)
    session.last_click = (point, time.monotonic())
    try:
        landing = wait_until(lambda: session.execute(LANDING_SCRIPT), f"the click on {what} to reach the page",
                             patience(5))
    except WaitTimeout:
        return None
    return landing


def _not_a_double_click(session, point):
    """Two clicks at one point in quick succession are a double click, which selects the word
    under the pointer (typing then replaces it): a second click there waits out the interval."""
    last = getattr(session, "last_click", None)
    if last is not None and last[0] == point:
        time.sleep(max(0.0, DOUBLE_CLICK_SECONDS - (time.monotonic() - last[1])))


def type_text(session, css, text, replace=False):
    """Clicks the field and types `text` at its end (in place of its text when `replace`), a
    key at a time, each once the field has
    taken the one before: under load WebKit now and then drops a key event, and a test that
    types on would go on with a wrong value. A key the field has not taken is pressed again
    once; a field that takes neither fails with the reason."""
    if session.execute(FOCUSED_SCRIPT, css):
        session.press_keys([KEYS["End"]])  # as someone typing on in the same field
    else:
        click(session, css)
    if replace:
        session.execute(SELECT_TEXT_SCRIPT, css)
    for character in text:
        before = session.execute(VALUE_SCRIPT, css)
        for attempt in (1, 2):
            session.press_keys([character])
            try:
                wait_until(lambda: session.execute(VALUE_SCRIPT, css) != before,
                           f"{css} to take {character!r}", patience(2))
                break
            except WaitTimeout:
                if attempt == 2:
                    raise ClickNotLanded(f"{css} did not take the key {character!r} (its value stayed "
                                         f"{len(before or '')} characters long)") from None


def choose(session, select_css, value):
    """Picks an option of a drop-down as a user does. The drop-down must be clickable; the option
    itself is chosen through the driver, which selects it without opening the menu (a menu opened
    by a pointer click would hold the pointer until it closes)."""
    wait_until(lambda: session.execute_async(AIM_SCRIPT, select_css).get("x") is not None,
               f"{select_css} to be clickable", patience(10))
    session.find(f'{select_css} option[value="{value}"]').click()
