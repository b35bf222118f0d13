// 開発者ツールのページ。
export default {
  title: '開発者ツール',
  subtitle: 'セキュリティキーとそのやり取りを低レベルで調べるためのツールです。',
  tabConsole: 'CTAP コンソール',
  tabConsoleDesc: '生の CTAPHID コマンドを送り、全パケットを確認します',
};
