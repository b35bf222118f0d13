// Contents entries scroll the page so that their target's top lands just
// below the header, which stays at the top of the window.
export const headerOffsetPx = 80;

// Scrolls smoothly to the element with this id; an id with no element scrolls nowhere.
export function scrollToElementId(id: string): boolean {
  const element = document.getElementById(id);
  if (!element) return false;
  const top = element.getBoundingClientRect().top + window.scrollY - headerOffsetPx;
  window.scrollTo({ top, behavior: 'smooth' });
  return true;
}
