import { describe, expect, it } from 'vitest';
import { keepInView } from './keep-in-view';

function placed(top: number, bottom: number): HTMLElement {
  const element = document.createElement('div');
  element.getBoundingClientRect = () => ({ top, bottom, left: 0, right: 0, width: 0, height: bottom - top, x: 0, y: top, toJSON: () => ({}) });
  return element;
}

describe('keeping an item of a scrolled list in view', () => {
  it.each([
    ['shown whole', 100, 130, 40],
    ['cut at the bottom', 290, 320, 60],
    ['below the list', 400, 430, 170],
    ['cut at the top', 90, 120, 30],
    ['taller than the list, from its top', 150, 500, 90],
  ])('scrolls an item %s the least it takes', (_, top, bottom, scrollTop) => {
    const list = placed(100, 300);
    list.scrollTop = 40;
    keepInView(list, placed(top, bottom));
    expect(list.scrollTop).toBe(scrollTop);
  });
});
