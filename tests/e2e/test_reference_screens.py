"""The documentation, the glossary and the key guide in the real program: each drawn through its
tab in both languages at the window's default and minimum sizes, photographed and checked for text
that is cut off or drawn over other text; the documentation's contents following the scroll and a
click, the glossary's search with full-width input and its related-term chips, and the key
guide's closing purchase card."""

import unittest

from zevrin_e2e import App
from zevrin_e2e.layout import layout_problems
from test_dashboard import DEFAULT_SIZE, set_size
from test_frame import FRAME_REGIONS, MINIMUM_SIZE, choose, click, pass_first_start, selector, shot, wait_shown

SCREENS = [("docs", "screen-docs"), ("glossary", "screen-glossary"), ("keyGuide", "screen-keyGuide")]
HEADER_OFFSET = 80
TITLES = {"ja": "ドキュメント", "en": "Documentation"}

ACTIVE_ENTRY_SCRIPT = "return document.querySelector('[aria-current=\"location\"]')?.dataset.tocId ?? null;"
TOP_OF_SCRIPT = "return Math.round(document.querySelector(arguments[0]).getBoundingClientRect().top);"

def set_language(app, language):
    choose(app, "language-select", language)
    app.wait_until(lambda: app.session.execute("return document.documentElement.lang;") == language, f"the page in {language}")


def open_tab(app, tab, screen):
    # The sidebar's tab list scrolls by itself in a short window.
    app.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'nearest'});", selector(f"tab-{tab}"))
    click(app, f"tab-{tab}")
    wait_shown(app, screen, f"the {tab} screen")
    # The frame scrolls a new screen to the top as its fade-in ends, just after the fade is over.
    app.wait_for_transitions()
    app.wait_for_animation_frames()


def wait_until_at_offset(app, css):
    """Waits for the smooth scroll to bring the element's top just below the header."""
    app.wait_until(lambda: app.session.execute(TOP_OF_SCRIPT, css) == HEADER_OFFSET, f"{css} scrolled below the header")


class ReferenceScreensTest(unittest.TestCase):
    def assert_layout_fits(self, app, where):
        app.wait_for_transitions()
        self.assertEqual(layout_problems(app, FRAME_REGIONS), [], f"layout problems {where}")

    def test_each_screen_fits_both_sizes_in_both_languages(self):
        with App(self) as app:
            pass_first_start(app)
            for size in (DEFAULT_SIZE, MINIMUM_SIZE):
                set_size(app, size)
                for language in ("ja", "en"):
                    set_language(app, language)
                    for tab, screen in SCREENS:
                        open_tab(app, tab, screen)
                        where = f"of {tab} at {size[0]}x{size[1]} in {language}"
                        self.assert_layout_fits(app, where)
                        shot(app, f"{tab}-{size[0]}x{size[1]}-{language}")
                    # The key guide's closing card, at the foot of the page.
                    app.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'end'});",
                                        selector("key-guide-shop"))
                    shot(app, f"keyGuide-shop-{size[0]}x{size[1]}-{language}")

    def test_the_documentation_contents_follow_clicks_the_scroll_and_a_language_switch(self):
        with App(self) as app:
            pass_first_start(app)
            set_language(app, "en")
            open_tab(app, "docs", "screen-docs")
            self.assertEqual(app.session.execute(ACTIVE_ENTRY_SCRIPT), "overview")

            app.click('[data-toc-id="backup"]')
            # The entry is marked at the click; the contents follow the sections the smooth scroll
            # passes and come back to it where the scroll ends.
            wait_until_at_offset(app, '[data-section-id="backup"]')
            app.wait_until(lambda: app.session.execute(ACTIVE_ENTRY_SCRIPT) == "backup", "the backup entry marked")
            shot(app, "docs-scrolled-en")

            set_language(app, "ja")
            app.wait_until(lambda: app.text_of("reference-title") == TITLES["ja"], "the documentation in Japanese")
            app.session.execute("document.querySelector('[data-section-id=\"troubleshooting\"]').scrollIntoView();")
            app.wait_until(lambda: app.session.execute(ACTIVE_ENTRY_SCRIPT) == "troubleshooting",
                           "the contents to follow the scroll in Japanese")
            self.assert_layout_fits(app, "of the scrolled Japanese documentation")
            shot(app, "docs-scrolled-ja")

    def test_the_glossary_search_and_related_terms(self):
        with App(self) as app:
            pass_first_start(app)
            set_language(app, "en")
            open_tab(app, "glossary", "screen-glossary")
            self.assertEqual(len(app.texts(selector("glossary-term"))), 41)

            app.type_into(selector("glossary-search"), "ＣＴＡＰ")
            app.wait_until(lambda: len(app.texts(selector("glossary-term"))) < 41, "the search to filter")
            found = app.session.execute(
                "return [...document.querySelectorAll('[data-term-id]')].map((term) => term.dataset.termId);")
            self.assertIn("ctap", found)
            self.assertFalse(app.session.execute("return document.getElementById('glossary-primer') !== null;"))
            self.assert_layout_fits(app, "of the filtered glossary")
            shot(app, "glossary-search-en")

            app.click(selector("glossary-search-clear"))
            app.wait_until(lambda: len(app.texts(selector("glossary-term"))) == 41, "every term after clearing")
            app.type_into(selector("glossary-search"), "Zero slot usage")
            app.wait_until(lambda: len(app.texts(selector("glossary-term"))) == 1, "one term found")
            app.click('[data-term-id="zero-slot"] [data-related-id="non-discoverable"]')
            app.wait_until(lambda: len(app.texts(selector("glossary-term"))) == 41, "the query cleared for a hidden term")
            wait_until_at_offset(app, "#glossary-non-discoverable")
            shot(app, "glossary-related-en")


if __name__ == "__main__":
    unittest.main(verbosity=2)
