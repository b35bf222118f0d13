// Scrolls a list the least it takes to show one of its items whole, moving
// nothing else: the sidebar's tabs scroll on their own when the window is low.
export function keepInView(list: HTMLElement, item: HTMLElement): void {
  const shown = list.getBoundingClientRect();
  const box = item.getBoundingClientRect();
  if (box.top < shown.top) list.scrollTop -= shown.top - box.top;
  else if (box.bottom > shown.bottom) list.scrollTop += Math.min(box.bottom - shown.bottom, box.top - shown.top);
}
