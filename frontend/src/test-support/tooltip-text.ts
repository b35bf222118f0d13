// The text the shared tooltip shows with the pointer over an element. The
// element must be in the document, where the tooltip listens.
import { vi } from 'vitest';
import { hideTooltip, tooltipShowDelayMs, tooltipState } from '../tooltip/directive';

export function tooltipTextOver(element: Element): string {
  vi.useFakeTimers();
  try {
    element.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerType: 'mouse' }));
    vi.advanceTimersByTime(tooltipShowDelayMs);
    return tooltipState.target === element ? tooltipState.text : '';
  } finally {
    hideTooltip();
    vi.useRealTimers();
  }
}
