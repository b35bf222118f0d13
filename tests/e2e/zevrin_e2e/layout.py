"""Checks of the drawn page that a screenshot shows at a glance: text that is cut off by its box
or by the window, and texts of one region drawn over each other."""

# For each region (CSS selector), the texts it draws: every text node's line boxes as far as they
# are on screen. A text cut by a box that clips without scrolling (overflow hidden or clip, as
# Tailwind's `truncate` does) is reported, and so is one that leaves the window. Two texts of one
# region whose visible boxes overlap are reported too, and so are two controls drawn over each
# other.
LAYOUT_PROBLEMS_SCRIPT = """
const regions = arguments[0];
const problems = [];
const tolerance = 1.5;
const describe = (node) => {
  const element = node.parentElement;
  const id = element.closest('[data-testid]');
  return JSON.stringify(node.textContent.trim().slice(0, 40)) + (id ? ' in ' + id.getAttribute('data-testid') : '');
};
const visible = (element) => {
  for (let current = element; current; current = current.parentElement) {
    const style = getComputedStyle(current);
    if (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) return false;
  }
  return element.getClientRects().length > 0;
};
// The part of a box left on screen by the ancestors that clip or scroll.
const clippedBox = (element, box) => {
  let clipped = { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
  for (let ancestor = element.parentElement; ancestor && ancestor !== document.documentElement; ancestor = ancestor.parentElement) {
    const style = getComputedStyle(ancestor);
    if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
    const clip = ancestor.getBoundingClientRect();
    if (style.overflowX !== 'visible') clipped = { ...clipped, left: Math.max(clipped.left, clip.left), right: Math.min(clipped.right, clip.right) };
    if (style.overflowY !== 'visible') clipped = { ...clipped, top: Math.max(clipped.top, clip.top), bottom: Math.min(clipped.bottom, clip.bottom) };
  }
  return clipped.right - clipped.left > 0 && clipped.bottom - clipped.top > 0 ? clipped : null;
};
for (const selector of regions) {
  const region = document.querySelector(selector);
  if (!region) { problems.push('no region ' + selector); continue; }
  const texts = [];
  const walker = document.createTreeWalker(region, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.textContent.trim() === '' || !visible(node.parentElement)) continue;
    if (node.parentElement.closest('option, [role="tooltip"], select')) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    // The parts of the text's line boxes that are on screen: a scrolling ancestor hides what
    // lies outside it (reachable by scrolling, so not cut off); any other clipping ancestor
    // that hides part of a line cuts the text off.
    let boxes = [...range.getClientRects()].filter((box) => box.width > 0 && box.height > 0)
      .map((box) => ({ left: box.left, right: box.right, top: box.top, bottom: box.bottom }));
    let cut = false;
    for (let ancestor = node.parentElement; ancestor && ancestor !== document.documentElement; ancestor = ancestor.parentElement) {
      const style = getComputedStyle(ancestor);
      const clipsX = style.overflowX !== 'visible';
      const clipsY = style.overflowY !== 'visible';
      if (!clipsX && !clipsY) continue;
      const scrolls = ['auto', 'scroll'].includes(style.overflowX) || ['auto', 'scroll'].includes(style.overflowY);
      // A box that ends its line with an ellipsis cuts on purpose, and says so on screen.
      const endsWithEllipsis = style.textOverflow === 'ellipsis';
      const clip = ancestor.getBoundingClientRect();
      if (!scrolls && boxes.some((box) =>
          (clipsX && !endsWithEllipsis && (box.left < clip.left - tolerance || box.right > clip.right + tolerance)) ||
          (clipsY && (box.top < clip.top - tolerance || box.bottom > clip.bottom + tolerance)))) {
        cut = true;
      }
      boxes = boxes.map((box) => ({
        left: clipsX ? Math.max(box.left, clip.left) : box.left,
        right: clipsX ? Math.min(box.right, clip.right) : box.right,
        top: clipsY ? Math.max(box.top, clip.top) : box.top,
        bottom: clipsY ? Math.min(box.bottom, clip.bottom) : box.bottom,
      })).filter((box) => box.right - box.left > 0 && box.bottom - box.top > 0);
    }
    if (cut) problems.push('cut off: ' + describe(node));
    if (boxes.length === 0) continue;
    // Below the window is only out of reach when the page itself does not scroll.
    const pageScrolls = document.documentElement.scrollHeight > innerHeight + tolerance;
    if (boxes.some((box) => box.left < -tolerance || box.right > innerWidth + tolerance ||
                           (!pageScrolls && (box.top < -tolerance || box.bottom > innerHeight + tolerance)))) {
      problems.push('outside the window: ' + describe(node));
    }
    texts.push({ node, boxes });
  }
  // Controls (and other things that take focus) drawn over each other, text or not.
  const controls = [...region.querySelectorAll('button, select, input, textarea, a[href], [tabindex="0"]')]
    .filter((element) => visible(element));
  for (let i = 0; i < controls.length; i++) {
    for (let j = i + 1; j < controls.length; j++) {
      const [a, b] = [controls[i], controls[j]];
      if (a.contains(b) || b.contains(a)) continue;
      const [boxA, boxB] = [clippedBox(a, a.getBoundingClientRect()), clippedBox(b, b.getBoundingClientRect())];
      if (boxA && boxB && Math.min(boxA.right, boxB.right) - Math.max(boxA.left, boxB.left) > 2 &&
          Math.min(boxA.bottom, boxB.bottom) - Math.max(boxA.top, boxB.top) > 2) {
        const name = (element) => element.getAttribute('data-testid') || element.getAttribute('aria-label') || element.textContent.trim().slice(0, 30);
        problems.push('controls overlapping: ' + name(a) + ' and ' + name(b));
      }
    }
  }
  for (let i = 0; i < texts.length; i++) {
    for (let j = i + 1; j < texts.length; j++) {
      const overlap = texts[i].boxes.some((a) => texts[j].boxes.some((b) =>
        Math.min(a.right, b.right) - Math.max(a.left, b.left) > 2 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 2));
      if (overlap) problems.push('overlapping: ' + describe(texts[i].node) + ' and ' + describe(texts[j].node));
    }
  }
}
if (document.documentElement.scrollWidth > innerWidth + tolerance) problems.push('the page is wider than the window');
return problems;
"""

def layout_problems(app, regions):
    """What is cut off or drawn over something else in the regions (CSS selectors); [] when all
    is well."""
    return app.session.execute(LAYOUT_PROBLEMS_SCRIPT, regions)
