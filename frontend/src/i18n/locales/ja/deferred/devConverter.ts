// 開発者ツールのデータ変換。
export default {
  subCbor: 'CBOR ⇔ JSON',
  subEncoding: '16進数 / Base64 / テキスト',
  cborDecodeMode: 'デコード',
  cborEncodeMode: 'エンコード',
  cborHexPlaceholder: '16進数の CBOR (例: a2 01 01 02 01)',
  cborBase64Placeholder: 'Base64 または Base64URL の CBOR',
  output: '出力',
  encInputPlaceholder: '選んだ形式でデータを入力してください',
};
