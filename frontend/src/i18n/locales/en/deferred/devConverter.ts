// The developer tools' data converter.
export default {
  subCbor: 'CBOR ⇔ JSON',
  subEncoding: 'Hex / Base64 / Text',
  cborDecodeMode: 'Decode',
  cborEncodeMode: 'Encode',
  cborHexPlaceholder: 'CBOR as hexadecimal, e.g. a2 01 01 02 01',
  cborBase64Placeholder: 'CBOR as Base64 or Base64URL',
  output: 'Output',
  encInputPlaceholder: 'Enter data in the chosen format',
};
