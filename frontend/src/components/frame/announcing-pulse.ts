// A pulse that announces a change and then rests. Every animation frame
// repaints the window, and under software rendering (virtual machines, remote
// desktops) an endless 8-pixel pulse costs whole cores, so the pulse runs a few
// cycles after the announced value changes, and never under reduced motion.
import { ref, watch, type WatchSource } from 'vue';

export function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

// `announced` is '' while there is nothing to announce; a change to another
// text starts the pulse, the same text again does not.
export function useAnnouncingPulse(announced: WatchSource<string>) {
  const pulsing = ref(false);
  // Numbers the pulses, so a change during a pulse starts the cycles afresh.
  const pulseNumber = ref(0);

  watch(announced, (text) => {
    if (text === '' || prefersReducedMotion()) return;
    pulseNumber.value += 1;
    pulsing.value = true;
  });

  // For the animation's end or cancellation. A pulse replaced by a newer one
  // is cancelled as it leaves the page, which says nothing about the newer one.
  function rest(event: Event): void {
    if (event.target instanceof Element && event.target.isConnected) pulsing.value = false;
  }

  return { pulsing, pulseNumber, rest };
}
