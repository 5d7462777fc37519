import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';
import { moduleRegistry } from '../tools/modules/vite-registry.mjs';
import { searchPinyin } from '../tools/search/vite-pinyin.mjs';

const webRoot = fileURLToPath(new URL('.', import.meta.url));
const repoRoot = fileURLToPath(new URL('..', import.meta.url));

// The build output is the content tree the host embeds: index.html, one script, one
// stylesheet and the font files under assets/, plus web/public copied verbatim; the module
// documents are added to it by tools/modules/build.mjs.
export default defineConfig({
  root: webRoot,
  base: '/',
  plugins: [react(), tailwindcss(), moduleRegistry(), searchPinyin()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Every font subset stays a file of its own, never a data: URL.
    assetsInlineLimit: 0,
    modulePreload: false,
    cssCodeSplit: false,
    rollupOptions: { output: { codeSplitting: false } },
  },
  test: {
    root: repoRoot,
    include: ['web/src/**/*.test.{ts,tsx}', 'tools/**/*.test.{js,mjs,ts}', 'modules/**/*.test.{js,mjs,ts}'],
    exclude: ['**/node_modules/**'],
    environment: 'node',
  },
});
