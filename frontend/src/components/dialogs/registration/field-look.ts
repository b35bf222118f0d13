// The look of the record forms' text fields, so every field draws alike.
export const textField =
  'w-full rounded-lg border border-white/10 bg-slate-950/60 px-3 py-2 text-sm text-slate-100 placeholder:text-slate-500 ' +
  'focus:border-teal-400/60 focus:outline-none disabled:opacity-50';
