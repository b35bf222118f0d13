"""Every kind of content block, the three diagrams among them, in WebKit's MiniBrowser over the
front end's content-block dev page (frontend/dev/content-blocks.html on Vite's dev server): both
languages at the window's default and minimum sizes, where the diagrams lay themselves out across
and stacked, photographed and checked for text that is cut off or drawn over other text."""

import unittest

from zevrin_e2e.dev_page import LANGUAGES, SIZES, DevPageTest


class ContentBlocksTest(DevPageTest):
    PAGE = "content-blocks.html"
    PAGE_OBJECT = "contentBlocksPage"
    SCREENSHOT_PREFIX = "content-blocks"

    def test_every_block_fits_both_sizes_in_both_languages(self):
        for size in SIZES:
            for language in LANGUAGES:
                self.load(language, size)
                self.wait_shown("content-blocks")
                self.shoot("top", "content-blocks", language, size)
                for block in ("fidoFlow", "fidoStructure", "secretFlow"):
                    self.session.execute(f"document.querySelector('[data-block=\"{block}\"]').scrollIntoView();")
                    self.shoot(block, "content-blocks", language, size)
        self.assertEqual(self.problems, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
