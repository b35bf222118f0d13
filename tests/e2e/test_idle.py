"""Nothing animates while nothing happens: a plugged key is announced by a pulse that rests after
a few cycles, no animation runs without end, and under reduced motion none runs at all (the
desktop's "animations off", GTK's gtk-enable-animations, is what the page sees as
prefers-reduced-motion)."""

import unittest
from pathlib import Path

from test_frame import pass_first_start
from zevrin_e2e import App

PRODUCT = "E2E Idle Key"
# The pulse runs three one-second cycles; this leaves it room on a loaded machine.
SETTLE_SECONDS = 10.0

ANIMATIONS_SCRIPT = """
return document.getAnimations().map((animation) => ({
  kind: animation.constructor.name,
  name: animation.animationName ?? animation.transitionProperty ?? '',
  state: animation.playState,
  iterations: String(animation.effect === null ? null : animation.effect.getComputedTiming().iterations),
}));
"""

STATUS_PULSE_SCRIPT = """
const pulse = document.querySelector('[data-testid="status-pulse"]');
return pulse === null ? [] : pulse.getAnimations().map((animation) =>
  [animation.animationName, String(animation.effect.getComputedTiming().iterations)]);
"""

REDUCED_MOTION_SCRIPT = "return matchMedia('(prefers-reduced-motion: reduce)').matches;"

KEY_SHOWN_SCRIPT = """
const pill = document.querySelector('[data-testid="status-pill"]');
return pill !== null && pill.dataset.connected === 'true';
"""


class ReducedMotionApp(App):
    """The program on a desktop whose animations are turned off."""

    def environment(self):
        environment = super().environment()
        settings = Path(environment["XDG_CONFIG_HOME"]) / "gtk-3.0" / "settings.ini"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text("[Settings]\ngtk-enable-animations=false\n")
        return environment


def animations(app):
    return app.session.execute(ANIMATIONS_SCRIPT)


def running(found):
    return [animation for animation in found if animation["state"] == "running"]


def plug_and_wait_shown(app):
    app.plug("idle", preset="ctap21", product=PRODUCT)
    app.wait_until(lambda: app.session.execute(KEY_SHOWN_SCRIPT), "the header to show the key")


class IdleTest(unittest.TestCase):
    def test_the_pulse_announcing_a_key_rests_and_nothing_runs_without_end(self):
        with App(self) as app:
            self.assertFalse(app.session.execute(REDUCED_MOTION_SCRIPT))
            pass_first_start(app)
            plug_and_wait_shown(app)
            # Fades of what the key's arrival changed, and the no-key card's greeting, may run beside
            # the pulse; they end by themselves.
            self.assertEqual(app.session.execute(STATUS_PULSE_SCRIPT), [["ping", "3"]],
                             "the key's arrival is announced by a pulse of a few cycles")
            self.assertEqual([animation for animation in running(animations(app)) if animation["iterations"] == "Infinity"], [])

            app.wait_until(lambda: not running(animations(app)), "the pulse to rest", SETTLE_SECONDS)
            self.assertEqual([animation for animation in animations(app) if animation["iterations"] == "Infinity"], [])
            app.screenshot("header-one-key")

    def test_under_reduced_motion_nothing_animates(self):
        with ReducedMotionApp(self) as app:
            self.assertTrue(app.session.execute(REDUCED_MOTION_SCRIPT))
            pass_first_start(app)
            plug_and_wait_shown(app)
            self.assertEqual(animations(app), [])
            self.assertEqual(app.session.execute(
                "return document.querySelectorAll('[data-testid=\"status-pulse\"]').length;"), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
