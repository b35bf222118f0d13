// The looks of the ledger's form controls, shared by the record forms'
// custom-field inputs and the template editor.
export const textField =
  'w-full min-w-0 rounded-lg border border-white/10 bg-slate-950/60 px-3 py-2 text-sm text-slate-100 placeholder:text-slate-500 ' +
  'focus:border-teal-400/60 focus:outline-none disabled:cursor-not-allowed disabled:opacity-50';

export const checkBox = 'size-4 shrink-0 cursor-pointer accent-teal-400 disabled:cursor-not-allowed';

export const fieldCaption = 'mb-1.5 block text-sm font-medium text-slate-200';
