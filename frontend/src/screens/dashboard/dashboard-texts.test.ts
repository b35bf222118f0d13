import { describe, expect, it } from 'vitest';
import { keyFacts, usbIdText } from './key-facts';
import { extensionDescriptionKey } from './extension-descriptions';
import { recordColour, tintedTileStyle } from './record-colour';
import { modelMetadataState } from './model-metadata-state';
import { infoWith } from '../../test-support/device-fixtures';

describe('key facts', () => {
  it.each([
    [42, '0x002A'],
    [0x1050, '0x1050'],
    [0, '0x0000'],
    [0x12345, '0x12345'],
  ])('writes the USB id %i as %s', (id, text) => {
    expect(usbIdText(id)).toBe(text);
  });

  it('lists the facts in order, leaving out what the key does not report', () => {
    const info = infoWith({ vid: 42, u2fVersion: 'U2F_V2', deviceVersion: '5.4.3', ctaphidProtocolVersion: 2 });
    expect(keyFacts(info, 'Model Name', 'CTAP 2.1').map((fact) => [fact.label, fact.value])).toEqual([
      ['dashboard.ctapVersion', 'CTAP 2.1'],
      ['mds.usbName', 'Test Key'],
      ['dashboard.vid', '0x002A'],
      ['dashboard.pid', '0x0407'],
      ['dashboard.aaguid', 'cb69481e-8ff7-4039-93ec-0a2729a154a8'],
      ['dashboard.u2fVersion', 'U2F_V2'],
      ['dashboard.firmwareVersion', '5.4.3'],
      ['dashboard.ctaphidVersion', '2'],
    ]);
    const u2fOnly = infoWith({ aaguid: '', ctaphidProtocolVersion: 0 });
    expect(keyFacts(u2fOnly, 'Test Key', '').map((fact) => fact.label)).toEqual(['dashboard.vid', 'dashboard.pid', 'dashboard.ctaphidVersion']);
  });
});

describe('extension descriptions', () => {
  it.each([
    [' HMAC-Secret ', 'hmacSecret'],
    ['credBlob', 'credBlob'],
    ['credProtect', 'credProtect'],
    ['largeBlobKey', 'largeBlob'],
    ['largeBlob', 'largeBlob'],
    ['minPinLength', 'minPinLength'],
    ['appidExclude', 'appid'],
    ['devicePubKey', 'devicePubKey'],
    ['thirdPartyPayment', 'unknown'],
    ['', 'unknown'],
  ])('describes %j with %s', (name, key) => {
    expect(extensionDescriptionKey(name)).toBe(`dashboard.extensions.descriptions.${key}`);
  });
});

describe('record colour', () => {
  it.each([
    ['#1e90FF', '#1e90FF'],
    ['#1e90ff80', null],
    ['#abc', null],
    ['red', null],
    ['#1e90ff;background:url(x)', null],
    [' #1e90ff', null],
    [null, null],
    [42, null],
  ])('takes %j as %j', (colorTag, colour) => {
    expect(recordColour(colorTag)).toBe(colour);
  });

  it('tints the tile with the alpha bytes appended', () => {
    expect(tintedTileStyle('#1e90ff')).toEqual({ backgroundColor: '#1e90ff18', borderColor: '#1e90ff60' });
    expect(tintedTileStyle(null)).toEqual({});
  });
});

describe('model metadata state', () => {
  const entry = { description: 'Model', friendlyNames: {} };
  it.each([
    ['an entry, whatever the status', entry, null, 'entry'],
    ['no entry, no metadata stored', null, { available: false }, 'download-hint'],
    ['no entry, metadata stored', null, { available: true }, 'not-listed'],
    ['no entry, status unknown', null, null, 'unknown'],
  ] as const)('%s', (_, mds, status, state) => {
    expect(modelMetadataState(mds, status)).toBe(state);
  });
});
