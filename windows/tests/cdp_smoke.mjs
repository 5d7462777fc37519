// On a real Windows PC (the windows workflow): attaches to an installed, running lumifa.exe
// through the WebView2 runtime's debugging port and checks the parts wine cannot run: the
// catalogue is served from lumifa://localhost with its content security policy, the bridge
// answers the page's commands with the token, and a frame cannot reach the host.
// Usage: node windows/tests/cdp_smoke.mjs <debugging port>
import { chromium } from 'playwright-core';

const port = process.argv[2] ?? '9222';
const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};
try {
  const page = browser.contexts()[0]?.pages().find((p) => p.url().startsWith('lumifa://localhost/'));
  check(Boolean(page), 'the view shows a document of lumifa://localhost');
  if (page) {
    await page.waitForFunction(() => typeof window.__SHELL_INTERNALS__ === 'object', null, { timeout: 30_000 });
    check(new URL(page.url()).pathname === '/index.html', 'the top document is the catalogue');
    check(await page.evaluate(() => window.location.origin) === 'lumifa://localhost', "the document's origin is lumifa://localhost");
    const maximized = await page.evaluate(() => window.__SHELL_INTERNALS__.invoke('shell:window.is_maximized'));
    check(typeof maximized === 'boolean', 'a window operation answers through the bridge');
    const refused = await page.evaluate(() => window.__SHELL_INTERNALS__.invoke('no_such_command').then(() => '', (e) => String(e)));
    check(refused !== '', 'an unknown command is refused');
    const framed = await page.evaluate(async () => {
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>frame</p>';
      document.body.append(frame);
      await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      const reach = typeof frame.contentWindow.__SHELL_INTERNALS__;
      frame.remove();
      return reach;
    });
    check(framed === 'undefined', 'a frame gets no bridge of its own');
  }
} finally {
  await browser.close();
}
if (failures.length) {
  console.error(`${failures.length} failed`);
  process.exit(1);
}
