// The frame's few button looks, as class lists, so every dialog and bar
// draws its buttons alike.
const buttonBase =
  'inline-flex items-center justify-center gap-2 rounded-lg px-4 py-2 text-sm font-medium transition ' +
  'focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-teal-400 disabled:cursor-not-allowed disabled:opacity-50';

// A filled button without its colour, for the few places that pick the colour
// themselves: two background utilities on one element are settled by their order
// in the style sheet, not in the class list.
export const solidButton = `${buttonBase} text-slate-950`;
export const primaryButton = `${solidButton} bg-teal-500 hover:bg-teal-400 disabled:hover:bg-teal-500`;
export const secondaryButton = `${buttonBase} border border-white/10 bg-white/5 text-slate-200 hover:bg-white/10 disabled:hover:bg-white/5`;
export const dangerButton = `${buttonBase} border border-rose-500/30 bg-rose-500/10 text-rose-200 hover:bg-rose-500/20 disabled:hover:bg-rose-500/10`;
export const iconButton =
  'inline-flex items-center justify-center rounded-lg p-2 text-slate-400 transition hover:bg-white/10 hover:text-white ' +
  'focus-visible:outline-2 focus-visible:outline-teal-400 disabled:cursor-not-allowed disabled:opacity-40 disabled:hover:bg-transparent disabled:hover:text-slate-400';
