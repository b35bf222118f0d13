// The registration simulator's texts, read from its catalogue section.
import { useI18n } from 'vue-i18n';

export function useRegisterAuthText() {
  const { t } = useI18n();
  return (key: string, params: Record<string, string | number> = {}) => t(`learning.registerAuthDemo.${key}`, params);
}
