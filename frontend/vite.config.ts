import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import { ossLicensesPlugin } from './oss-licenses.ts';

export default defineConfig({
  plugins: [vue(), tailwindcss(), ossLicensesPlugin(fileURLToPath(new URL('.', import.meta.url)).replace(/\/$/, ''))],
  // The page is served from the program's own URI scheme; relative asset
  // paths keep it independent of where that scheme roots it.
  base: './',
  define: {
    __VUE_I18N_FULL_INSTALL__: 'true',
    __VUE_I18N_LEGACY_API__: 'false',
    // Texts go through our own placeholder compiler; the stock one is not shipped.
    __INTLIFY_DROP_MESSAGE_COMPILER__: 'true',
    __INTLIFY_PROD_DEVTOOLS__: 'false',
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // WebKit supports module preloading; the polyfill would only add code.
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts', '*.test.ts'],
    setupFiles: ['src/test-support/deferred-texts.setup.ts'],
    restoreMocks: true,
  },
});
