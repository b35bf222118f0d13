import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import { mount } from '@vue/test-utils';
import { useFeedbackAlert } from './useFeedbackAlert';
import { catalogueText } from './alert-text';
import { appI18n, createAppI18n } from '../i18n';

describe('useFeedbackAlert', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.clearAllTimers();
    createAppI18n('en');
  });
  afterEach(() => vi.useRealTimers());

  it('keeps the second of two messages for a full ten seconds from the second call', () => {
    const alert = useFeedbackAlert();
    alert.showSuccess('first');
    vi.advanceTimersByTime(3000);
    alert.showSuccess('second');
    vi.advanceTimersByTime(9999);
    expect(alert.message).toBe('second');
    expect(alert.type).toBe('success');
    vi.advanceTimersByTime(1);
    expect(alert.message).toBeNull();
  });

  const kinds: ['showSuccess' | 'showInfo' | 'showWarning', string][] = [
    ['showSuccess', 'success'],
    ['showInfo', 'info'],
    ['showWarning', 'warning'],
  ];
  it.each(kinds)('%s shows the text as %s', (operation, type) => {
    const alert = useFeedbackAlert();
    alert[operation]('text');
    expect([alert.message, alert.type]).toEqual(['text', type]);
  });

  it('maps errors: a status text gives the PIN message, nothing gives the generic error', () => {
    const alert = useFeedbackAlert();
    alert.showError('PIN の確認に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID');
    expect([alert.message, alert.type]).toEqual(['Incorrect PIN. Please check your remaining retry attempts.', 'error']);
    alert.showError();
    expect(alert.message).toBe('An error occurred');
    createAppI18n('ja');
    alert.showError('');
    expect(alert.message).toBe('エラーが発生しました');
  });

  it('redraws catalogue messages and mapped failures in the language switched to, and outside text as it came', () => {
    const success = useFeedbackAlert();
    const failure = useFeedbackAlert();
    const outside = useFeedbackAlert();
    success.showSuccess(catalogueText('dashboard.identifySuccess', { name: 'Desk' }));
    failure.showError('PIN_INVALID: PINが正しくありません。');
    outside.showSuccess('Desk');
    expect([success.message, failure.message, outside.message]).toEqual([
      "Identified key 'Desk'",
      'Incorrect PIN. Please check your remaining retry attempts.',
      'Desk',
    ]);
    appI18n().global.locale.value = 'ja';
    expect([success.message, failure.message, outside.message]).toEqual([
      'キー「Desk」の登録情報を呼び出しました',
      'PINが正しくありません。残りの試行回数にご注意ください。',
      'Desk',
    ]);
  });

  it('shows a failure that is no key failure as its text came, however it reads', () => {
    const alert = useFeedbackAlert();
    alert.showErrorAsItCame('ファイルを書き込めません: /home/u/CTAP-files/ledger.csv: Not a directory');
    expect([alert.message, alert.type]).toEqual(['ファイルを書き込めません: /home/u/CTAP-files/ledger.csv: Not a directory', 'error']);
    alert.showErrorAsItCame(new Error(''));
    expect(alert.message).toBe('An error occurred');
  });

  it('shows nothing for an empty text and clears what was shown', () => {
    const alert = useFeedbackAlert();
    alert.showInfo('shown');
    alert.show('');
    expect(alert.message).toBeNull();
  });

  it('keeps a message without a duration until cleared', () => {
    const alert = useFeedbackAlert();
    alert.show('stays', 'warning', 0);
    vi.advanceTimersByTime(60_000);
    expect(alert.message).toBe('stays');
    alert.clear();
    expect(alert.message).toBeNull();
  });

  it('clears when the screen that made it goes away', () => {
    let alert: ReturnType<typeof useFeedbackAlert> | undefined;
    const Screen = defineComponent({
      setup() {
        alert = useFeedbackAlert();
        return () => h('div');
      },
    });
    const wrapper = mount(Screen);
    const timersBefore = vi.getTimerCount();
    alert!.showSuccess('done');
    expect(vi.getTimerCount()).toBe(timersBefore + 1);
    wrapper.unmount();
    expect(alert!.message).toBeNull();
    expect(vi.getTimerCount()).toBe(timersBefore);
  });
});
