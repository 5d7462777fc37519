import { defineConfig } from '@playwright/test';
import { runOutputDir } from '../support/output.mjs';

// Real-host tests: the lumifa executable under Xvfb + openbox, driven by WebKitWebDriver.
export default defineConfig({
  testDir: '.',
  testMatch: '**/*.spec.ts',
  // One folder per run, so runs started side by side never delete each other's traces.
  outputDir: runOutputDir('host'),
  fullyParallel: false,
  workers: 2,
  timeout: 120_000,
  expect: { timeout: 20_000 },
  reporter: [['list']],
});
