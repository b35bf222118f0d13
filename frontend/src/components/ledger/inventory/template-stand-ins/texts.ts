// Stand-in for the template editor's catalogue section `ledgerTemplate` (see
// README.md): the texts this screen and the record forms show, for the dev page.
export const ledgerTemplateTexts = {
  ja: {
    button: '台帳テンプレート',
    buttonTooltip: 'すべてのキーに共通の入力項目を設定します',
    yes: 'はい',
    no: 'いいえ',
    errors: { required: '「{label}」は必須の項目です。' },
  },
  en: {
    button: 'Ledger template',
    buttonTooltip: 'Set the fields every key record has',
    yes: 'Yes',
    no: 'No',
    errors: { required: '"{label}" is required.' },
  },
};
