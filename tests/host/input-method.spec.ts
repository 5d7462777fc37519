// Typing into a text field with each of GTK's input methods that a Chinese session may pick: the
// window keeps drawing what the page shows. GTK picks XIM for a zh locale when no input-method
// framework is configured; it talks to the X server's input method through the window.
import { test, expect } from './fixtures';
import { launchApp, waitFor, xdotool } from './harness.mjs';
import { changedShare, chineseLocale, decodePng, rendered, until } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

const SESSIONS: [string, () => Promise<Record<string, string>>][] = [
  ['zh_CN.UTF-8 with no input-method framework (XIM)', async () => ({ ...(await chineseLocale()), GTK_IM_MODULE: '', XMODIFIERS: '' })],
  ['GTK_IM_MODULE=xim under C.UTF-8', async () => ({ LANG: 'C.UTF-8', LC_ALL: '', GTK_IM_MODULE: 'xim', XMODIFIERS: '' })],
  ['the simple input method', async () => ({ LANG: 'C.UTF-8', LC_ALL: '', GTK_IM_MODULE: 'gtk-im-context-simple' })],
];

const screen = async (app: App) => decodePng(await app.session.screenshot());

/** Waits until the window's picture differs from `before` over `area`; returns the new picture. */
async function repainted(app: App, before: ReturnType<typeof decodePng>, area: object, what: string) {
  let now = before;
  await waitFor(async () => {
    now = await screen(app);
    return changedShare(before, now, area) > 0.005;
  }, what, 10_000, 200);
  return now;
}

for (const [session, environment] of SESSIONS) {
  test(`with ${session} the window keeps drawing while the search field is typed into`, async ({ display, home }) => {
    const app = await launchApp(display, home, await environment());
    try {
      await rendered(app);
      const field = (await app.session.execute(
        `const r = document.querySelector('input[aria-label="搜索动画"]').getBoundingClientRect();
         return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`,
      )) as { x: number; y: number };
      const window = await app.window();
      await xdotool(display, 'mousemove', '--window', window, String(field.x), String(field.y));
      await xdotool(display, 'click', '1');
      await until(app, `document.activeElement?.getAttribute('aria-label') === '搜索动画'`, 'the search field to have the focus');
      const whole = await app.session.execute(`return { x: 0, y: 0, width: innerWidth, height: innerHeight };`);

      // Each step changes the cards shown: nothing matches, then every card is back.
      let picture = await screen(app);
      await xdotool(display, 'type', '--delay', '40', 'qqq');
      await until(app, `document.querySelectorAll('[data-anim-id]').length === 0`, 'the search to find nothing');
      picture = await repainted(app, picture, whole, 'the window to show the empty search');
      for (let i = 0; i < 3; i++) await xdotool(display, 'key', 'BackSpace');
      await until(app, `document.querySelectorAll('[data-anim-id]').length === 16`, 'every card to be back');
      picture = await repainted(app, picture, whole, 'the window to show the cards again');
      await xdotool(display, 'type', '--delay', '40', '3D');
      await until(app, `document.querySelectorAll('[data-anim-id]').length === 3`, 'the three 3D modules');
      await repainted(app, picture, whole, 'the window to show the three 3D modules');
      expect(app.output).not.toMatch(/CRITICAL/);
    } finally {
      await app.close();
    }
  });
}
