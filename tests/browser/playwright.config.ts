import { defineConfig } from '@playwright/test';
import { runOutputDir } from '../support/output.mjs';
import { CHROMIUM_ARGS, findChromium } from '../support/chromium.mjs';

export default defineConfig({
  // The catalogue's tests here, each module's and each shared part's beside its sources.
  testDir: '../..',
  testMatch: ['tests/browser/**/*.spec.ts', 'modules/**/*.spec.ts'],
  // One folder per run, so runs started side by side never delete each other's traces.
  outputDir: runOutputDir('browser'),
  fullyParallel: true,
  workers: process.env.CI ? 2 : undefined,
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1400, height: 918 },
    locale: 'zh-CN',
    timezoneId: 'Asia/Shanghai',
    launchOptions: { executablePath: findChromium(), args: CHROMIUM_ARGS },
    trace: 'retain-on-failure',
  },
});
