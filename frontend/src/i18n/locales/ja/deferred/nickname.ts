// A ledger record's own texts, as the inventory's cards show them.
export default {
  memoPlaceholder: 'メモはありません',
};
