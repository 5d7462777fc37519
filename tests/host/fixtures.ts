// Fixtures of the real-host tests: one X display per worker, a fresh home and a running app per test.
import { test as base, expect } from '@playwright/test';
import { launchApp, makeHome, removeHome, startDisplay } from './harness.mjs';

type Display = Awaited<ReturnType<typeof startDisplay>>;
type App = Awaited<ReturnType<typeof launchApp>>;

export const test = base.extend<{ home: string; app: App }, { display: Display }>({
  display: [
    async ({}, use) => {
      const display = await startDisplay();
      await use(display);
      await display.stop();
    },
    { scope: 'worker' },
  ],
  home: async ({}, use) => {
    const home = makeHome();
    await use(home);
    await removeHome(home);
  },
  app: async ({ display, home }, use) => {
    const app = await launchApp(display, home);
    await use(app);
    await app.close();
  },
});

export { expect };
