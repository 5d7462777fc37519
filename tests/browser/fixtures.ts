// The shared fixture of the browser tests: one lumifa-serve per worker, its URL as baseURL.
import { test as base, expect } from '@playwright/test';
import { startServer } from '../support/serve.mjs';

export const test = base.extend<object, { serverURL: string }>({
  serverURL: [
    async ({}, use) => {
      const server = await startServer();
      await use(server.url);
      await server.stop();
    },
    { scope: 'worker' },
  ],
  baseURL: async ({ serverURL }, use) => use(serverURL),
});

export { expect };
