import { describe, expect, it } from 'vitest';
import { infoWith } from '../../../test-support/device-fixtures';
import {
  configStateOf,
  followingProposal,
  forceChangeFormValid,
  isSendableProposal,
  newPinRuleMessage,
  openingProposal,
  tabLabel,
} from './config-state';

describe('option dialog rules', () => {
  it.each([
    [4, 6],
    [6, 7],
    [62, 63],
    [63, 63],
  ])('a key with minimum %i is first proposed %i', (current, proposed) => {
    expect(openingProposal(current)).toBe(proposed);
    expect(isSendableProposal(proposed, current)).toBe(proposed > current);
  });

  it.each([
    [8, 9],
    [62, 63],
    [63, 63],
  ])('once the minimum reaches %i the proposal becomes %i', (current, proposed) => {
    expect(followingProposal(current)).toBe(proposed);
  });

  it.each([
    [5, 4, true],
    [4, 4, false],
    [63, 4, true],
    [64, 4, false],
    [6.5, 4, false],
    [Number.NaN, 4, false],
  ])('a proposal of %s over minimum %i is sendable: %s', (proposal, current, sendable) => {
    expect(isSendableProposal(proposal, current)).toBe(sendable);
  });

  it('takes a key without information as one without a PIN, minimum 4 and no options', () => {
    expect(configStateOf(null)).toEqual({
      hasPin: false,
      currentMinimum: 4,
      forceChangePending: false,
      alwaysUv: false,
      configSupported: false,
      minimumSettable: false,
    });
    expect(configStateOf(infoWith({ minPinLength: null })).currentMinimum).toBe(4);
  });

  it.each([
    [true, false, true],
    [false, true, true],
    [false, false, false],
  ])('authnrCfg %s and setMinPINLength %s make the minimum settable: %s', (config, setMin, settable) => {
    const state = configStateOf(infoWith({ supportsAuthnrCfg: config, supportsSetMinPinLength: setMin }));
    expect(state.minimumSettable).toBe(settable);
  });

  it.each([
    ['', '', 10, null],
    ['123456789', '', 10, { key: 'setupWizard.pin.tooShort', values: { min: 10 } }],
    ['1234567890', '', 10, null],
    // Code points, not UTF-16 units: four emoji are four characters.
    ['😀😀😀😀', '', 5, { key: 'setupWizard.pin.tooShort', values: { min: 5 } }],
    ['あ'.repeat(21), '', 4, null],
    ['あ'.repeat(22), '', 4, { key: 'setupWizard.pin.tooLong' }],
    ['12345678', '1234567', 4, { key: 'setupWizard.pin.mismatch' }],
    ['12', '1', 4, { key: 'setupWizard.pin.tooShort', values: { min: 4 } }],
  ])('a new PIN %j with confirmation %j against minimum %i shows %j', (newPin, confirmation, minimum, message) => {
    expect(newPinRuleMessage(newPin, confirmation, minimum)).toEqual(message);
  });

  it.each([
    ['a PIN and the current PIN typed', { hasPin: true }, { currentPin: '1234' }, true],
    ['a PIN and nothing typed', { hasPin: true }, {}, false],
    ['a change already pending', { hasPin: true, forcePinChange: true }, { currentPin: '1234' }, false],
    ['no PIN and a matching new PIN', { hasPin: false }, { newPin: '123456', confirmation: '123456' }, true],
    ['no PIN and a differing confirmation', { hasPin: false }, { newPin: '123456', confirmation: '12345' }, false],
    ['no PIN and a new PIN below the minimum', { hasPin: false, minPinLength: 8 }, { newPin: '123456', confirmation: '123456' }, false],
    ['no PIN and nothing typed', { hasPin: false }, {}, false],
  ])('the forced-change form with %s is valid: %s', (_case, info, typed, valid) => {
    const fields = { currentPin: '', newPin: '', confirmation: '', ...typed };
    expect(forceChangeFormValid(configStateOf(infoWith(info)), fields)).toBe(valid);
  });

  it.each([
    ['最小 PIN 長の設定 (setMinPINLength)', '最小'],
    ['Always UV Enforcement (toggleAlwaysUv)', 'Always'],
  ])('labels the tab titled %j %j', (title, label) => {
    expect(tabLabel(title)).toBe(label);
  });
});
