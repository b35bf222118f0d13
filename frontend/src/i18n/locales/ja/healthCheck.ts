// The key health check.
export default {
  cardTitle: 'キーの健康診断',
  cardDesc: 'PIN・指紋・パスキーの残り・実際の動作をまとめて確認し、「問題なし・注意・要対応」で結果を示します。',
  cardButton: '診断を開始',
  cardU2fUnsupported: 'U2F (CTAP1) 専用キーのため、健康診断はご利用いただけません。',
};
