// 開発者ツールのページ。
export default {
  title: '開発者ツール',
  subtitle: 'セキュリティキーとそのやり取りを低レベルで調べるためのツールです。',
  tabConsole: 'CTAP コンソール',
  tabConsoleDesc: '生の CTAPHID コマンドを送り、全パケットを確認します',
  tabJwt: 'JWT デコーダー',
  tabJwtDesc: 'JSON Web Token を証明書まで分解して表示します',
  tabConverter: 'データ変換',
  tabConverterDesc: 'CBOR と JSON、16進数、Base64、テキストを相互に変換します',
  tabAaguid: 'AAGUID 検索',
  tabAaguidDesc: 'モデルのメタデータを生のまま表示します',
};
