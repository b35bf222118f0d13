// The product name and version from the shell, asked for once while the page
// lives (again only while the version is still missing).
import { reactive } from 'vue';
import { appName, appVersion } from '../../../api/shell-services';

export const appInfo = reactive({ name: null as string | null, version: null as string | null });

let loading: Promise<void> | null = null;

async function ask(question: () => Promise<string>): Promise<string | null> {
  try {
    return await question();
  } catch (failure) {
    console.error('Failed to load app info:', failure);
    return null;
  }
}

async function load(): Promise<void> {
  appInfo.name = (await ask(appName)) ?? appInfo.name;
  appInfo.version = await ask(appVersion);
}

export function loadAppInfo(): Promise<void> {
  if (appInfo.version !== null) return Promise.resolve();
  loading ??= load().finally(() => {
    loading = null;
  });
  return loading;
}
