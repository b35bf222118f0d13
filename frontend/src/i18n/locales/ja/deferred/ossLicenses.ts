// The list of open-source licences.
export default {
  title: 'オープンソースライセンス',
  desc: '本アプリは、次のオープンソースソフトウェアを使用しています。',
  searchPlaceholder: '名前・ライセンスで絞り込み',
  count: '{count} 件',
  loadFailed: 'ライセンスの一覧を読み込めませんでした。',
  noText: 'ライセンス文は同梱されていません。',
  source: 'ソースコード',
  repository: 'リポジトリ',
  kindFrontend: 'UI',
  kindBackend: 'ネイティブ',
};
