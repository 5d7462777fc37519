// Finds the system's Chromium: Playwright drives the browser the machine already has and never
// downloads one of its own.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

/** Returns the path of Chromium on PATH, or the LUMIFA_CHROMIUM setting. */
export function findChromium() {
  const override = process.env.LUMIFA_CHROMIUM;
  if (override) return override;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('no Chromium on PATH (install Debian package "chromium" or set LUMIFA_CHROMIUM)');
}

/** Flags that keep Chromium off this machine's closed network and let WebGL2 run in software. */
export const CHROMIUM_ARGS = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
];
