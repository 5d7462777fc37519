import { defineConfig } from '@playwright/test';

// Real-host tests: the lumifa executable under Xvfb + openbox, driven by WebKitWebDriver.
export default defineConfig({
  testDir: '.',
  testMatch: '**/*.spec.ts',
  outputDir: '../../test-results/host',
  fullyParallel: false,
  workers: 2,
  timeout: 120_000,
  expect: { timeout: 20_000 },
  reporter: [['list']],
});
