// The developer tools page.
export default {
  title: 'Developer Tools',
  subtitle: 'Low-level tools for examining security keys and the data they exchange.',
  tabConsole: 'CTAP Console',
  tabConsoleDesc: 'Send raw CTAPHID commands and read every packet',
  tabJwt: 'JWT Decoder',
  tabJwtDesc: 'Take a JSON Web Token apart, certificates included',
  tabConverter: 'Data Converter',
  tabConverterDesc: 'CBOR and JSON, hexadecimal, Base64 and text',
  tabAaguid: 'AAGUID Lookup',
  tabAaguidDesc: "Read a model's raw metadata entry",
};
