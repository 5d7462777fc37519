// The whole application as a user meets it in the real host: the catalogue, every module opened
// from its card and drawn, a chart exported through the save dialog, preferences and theme
// across a restart, and the title bar's close button ending the process.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { appFiles, launchApp, waitFor, xdotool } from './harness.mjs';
import { readModules } from '../../tools/modules/modules.mjs';
import { changedShare, click, clickButton, colourCount, decodePng, pngSize, rectInFrame, rendered, saveAs, saveDialog, until, untilInFrame } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;
type Rect = { x: number; y: number; width: number; height: number };

// Screenshots for a person to look at; kept out of the repository.
const SHOTS = '/tmp/lumifa-e2e';

const FIGURE = `document.querySelectorAll('#chart .main-svg').length > 0 && document.querySelectorAll('#chart .scatterlayer .trace').length > 0`;
const MAP = `document.querySelectorAll('#geo path').length > 20`;
const WEBGL = `SCENE !== null && document.querySelector('canvas#gl') !== null && document.querySelector('.nogl') === null`;

// What each module's document has once it has drawn (evaluated inside its frame), and how its
// motion is shown: "self" moves on its own, "play" after its play button, "wheel" only on input.
const MODULES: { id: string; drawn: string; motion?: 'self' | 'play' | 'wheel'; area: string }[] = [
  { id: 'materials-tetrahedron', drawn: `document.querySelectorAll('#gNodes > *').length >= 4`, area: '#tet' },
  { id: 'fig-strength-density-evolution', drawn: FIGURE, area: '#chart' },
  { id: 'fig-engine-temperature-evolution', drawn: FIGURE, area: '#chart' },
  { id: 'fig-cutting-tool-speed', drawn: FIGURE, area: '#chart' },
  { id: 'fig-blade-materials-history', drawn: FIGURE, area: '#chart' },
  { id: 'fig-specific-strength-vs-mach', drawn: FIGURE, area: '#chart' },
  { id: 'fig-specific-strength-vs-temperature', drawn: FIGURE, area: '#chart' },
  { id: 'fig-high-temp-composites-timeline', drawn: FIGURE, area: '#chart' },
  { id: 'geologic-24-hour-clock', drawn: `document.querySelectorAll('#clock path').length > 10`, area: '#clock' },
  { id: 'fig-material-start-time', drawn: FIGURE, area: '#chart' },
  { id: 'fig-materials-rel-importance', drawn: FIGURE, area: '#chart' },
  { id: 'materials-origin-map', drawn: `${MAP} && document.querySelectorAll('#geo .od').length > 0`, motion: 'play', area: '#stage' },
  { id: 'mse-origin-map', drawn: `${MAP} && document.querySelectorAll('#geo .od').length > 0`, motion: 'play', area: '#stage' },
  // The enterprise map has nothing that moves by itself: its motion is the wheel zoom.
  { id: 'xj-enterprise-map', drawn: MAP, motion: 'wheel', area: '#geo' },
  { id: 'microscope-3d', drawn: WEBGL, motion: 'self', area: '#gl' },
  { id: 'microscope-turret', drawn: WEBGL, motion: 'self', area: '#gl' },
];

/** The rectangle of an element of the module frame, in the top page's (the screenshot's) pixels. */
async function areaOf(app: App, css: string): Promise<Rect> {
  return rectInFrame(app, 'iframe', css);
}

/**
 * Takes a screenshot once the area shows a drawing (the driver may capture a frame painted just
 * before the content): more than the one or two colours of a blank area. Saves and decodes it.
 */
async function drawnShot(app: App, name: string, area: Rect) {
  return waitFor(
    async () => {
      const bytes = await app.session.screenshot();
      const image = decodePng(bytes);
      if (colourCount(image, area) <= 40) return undefined;
      writeFileSync(join(SHOTS, `${name}.png`), bytes);
      return image;
    },
    `${name} to be painted`,
    30_000,
    200,
  );
}

test.beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

test('the catalogue lists every registered module and every card opens its module, drawn, the 3D and map modules moving', async ({ app, display }) => {
  test.setTimeout(900_000);
  await rendered(app);
  expect(await app.session.execute(`return document.querySelector('footer span').textContent`)).toBe(`${readModules().length} 个已登记动画`);
  expect((await app.session.execute(`return [...document.querySelectorAll('[data-anim-id]')].map((c) => c.dataset.animId)`)).sort()).toEqual(
    MODULES.map((m) => m.id).sort(),
  );
  // The thumbnails decode after the cards are laid out: wait until the first chart's is painted.
  const thumb = await app.session.execute(`const r = document.querySelectorAll('[data-anim-id] img')[1].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`);
  await drawnShot(app, 'catalogue', thumb);
  const windowId = await app.window();

  for (const module of MODULES) {
    const title: string = await app.session.execute(`return document.querySelector('[data-anim-id="${module.id}"]').getAttribute('aria-label')`);
    await click(app, `[data-anim-id="${module.id}"]`);
    await until(app, `document.querySelector('iframe')?.title === ${JSON.stringify(title)}`, `the viewer of ${module.id}`);
    const frame = await app.session.find('iframe');
    await app.session.switchToFrame(frame);
    await waitFor(
      () => app.session.execute(`return document.readyState === 'complete' && location.pathname === '/animations/${module.id}/index.html' && (${module.drawn})`),
      `${module.id} to draw`,
      60_000,
    );
    if (module.motion === 'play') await click(app, '#bPlay');
    await app.session.switchToFrame(null);

    const area = await areaOf(app, module.area);
    expect(area.width * area.height, module.id).toBeGreaterThan(100 * 100);
    const first = await drawnShot(app, module.id, area);

    if (module.motion === 'wheel') {
      await xdotool(display, 'mousemove', '--window', windowId, String(Math.round(area.x + area.width / 2)), String(Math.round(area.y + area.height / 2)));
      await xdotool(display, 'click', '--repeat', '3', '--delay', '60', '4');
    }
    if (module.motion) {
      let share = 0;
      await waitFor(
        async () => {
          const bytes = await app.session.screenshot();
          share = changedShare(first, decodePng(bytes), area);
          if (share > 0.005) writeFileSync(join(SHOTS, `${module.id}-later.png`), bytes);
          return share > 0.005;
        },
        `${module.id} to move`,
        30_000,
        300,
      );
      test.info().annotations.push({ type: 'motion', description: `${module.id}: ${(share * 100).toFixed(1)} % of its area changed` });
    }
    await clickButton(app, '返回目录');
    await rendered(app);
  }
});

test('a chart exported from the viewer lands at the typed path as a 2500 × 1795 PNG', async ({ app, home }) => {
  const target = join(home, 'exports', 'strength.png');
  mkdirSync(join(home, 'exports'));
  await rendered(app);
  await click(app, '[data-anim-id="fig-strength-density-evolution"]');
  const frame = await waitFor(() => app.session.find('iframe[title="材料强度密度比演进"]'), 'the viewer');
  await app.session.switchToFrame(frame);
  await waitFor(() => app.session.execute(`return document.readyState === 'complete' && (${FIGURE})`), 'the chart');
  await app.session.switchToFrame(null);

  const exportButton = 'button[title^="导出为高清 PNG"]';
  await click(app, exportButton);
  await saveDialog(app, 60_000);
  await saveAs(app, target);
  await until(app, `document.querySelector('${exportButton}').textContent === '✓ 已导出'`, 'the button to report the export');
  const png = readFileSync(target);
  writeFileSync(join(SHOTS, 'exported.png'), png);
  expect(pngSize(png)).toEqual({ width: 2500, height: 1795 });
  // The label comes back for the next export.
  await until(app, `document.querySelector('${exportButton}').textContent === '导出图片'`, 'the button to return to "导出图片"');
});

/** Calls the catalogue's own star handler of a card with another id (the UI only passes registered ids). */
const starWithId = (app: App, card: string, id: string) =>
  app.session.execute(
    `const card = document.querySelector(arguments[0]);
     let fiber = card[Object.keys(card).find((k) => k.startsWith('__reactFiber$'))];
     while (fiber && typeof fiber.memoizedProps?.onToggleFavorite !== 'function') fiber = fiber.return;
     fiber.memoizedProps.onToggleFavorite(arguments[1]);
     return true;`,
    card,
    id,
  );

/** The visible toasts' texts and the theme of the toast stack. */
const toasts = (app: App) =>
  app.session.execute(`
    const stack = document.querySelector('[data-sonner-toaster]');
    return { theme: stack?.dataset.sonnerTheme ?? null, texts: [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent) };`);

test('favourites, recents and the dark theme chosen in the UI survive a restart, and toasts follow the theme', async ({ display, home }) => {
  test.setTimeout(300_000);
  const { config } = appFiles(home);
  const failure = '收藏失败：unknown animation id: no-such-module';
  const first = await launchApp(display, home);
  try {
    await rendered(first);
    // A failed favourite shows its toast in the light theme first.
    await starWithId(first, '[data-anim-id="fig-cutting-tool-speed"]', 'no-such-module');
    await waitFor(async () => (await toasts(first)).texts.includes(failure), 'the failure toast');
    expect((await toasts(first)).theme).toBe('light');

    for (const id of ['microscope-turret', 'geologic-24-hour-clock']) {
      await click(first, `[data-anim-id="${id}"] button[aria-label="收藏"]`);
      await until(first, `document.querySelector('[data-anim-id="${id}"] button[aria-pressed="true"]') !== null`, `the star of ${id}`);
    }
    for (const id of ['materials-tetrahedron', 'xj-enterprise-map']) {
      await click(first, `[data-anim-id="${id}"]`);
      await untilInFrame(first, 'iframe', `document.readyState === 'complete'`, `the viewer of ${id}`);
      await clickButton(first, '返回目录');
      await rendered(first);
    }
    await clickButton(first, '设置');
    await clickButton(first, '深色');
    await until(first, `document.documentElement.classList.contains('dark')`, 'the dark theme');
    await waitFor(async () => readFileSync(config, 'utf8').includes('id = "xj-enterprise-map"'), 'the recents in config.toml');

    // The title bar's close button: the window goes at once, so the driver may not hear back.
    await click(first, '[data-drag-region] button[aria-label="关闭"]').catch(() => {});
    expect(await first.exitStatus()).toBe(0);
  } finally {
    await first.close();
  }

  const second = await launchApp(display, home);
  try {
    await rendered(second);
    expect(await second.session.execute(`return document.documentElement.className`)).toBe('dark');
    // Favourites pinned first, in registry order; recents newest first. The cards render before
    // the preferences arrive from the host, so the order is waited for.
    const firstCards = () =>
      second.session.execute(`return [...document.querySelectorAll('[data-anim-id]')].slice(0, 3).map((c) => c.dataset.animId + ':' + c.querySelector('button').getAttribute('aria-pressed')).join(' ')`);
    const pinned = 'geologic-24-hour-clock:true microscope-turret:true materials-tetrahedron:false';
    await waitFor(async () => (await firstCards()) === pinned, 'the favourites pinned first').catch(() => {});
    expect(await firstCards()).toBe(pinned);
    await until(second, `document.querySelector('[data-testid="recents"]')?.textContent === '最近观看：新疆实习企业分布图材料关系四面体'`, 'the recents strip');

    const before = readFileSync(config, 'utf8');
    await starWithId(second, '[data-anim-id="fig-cutting-tool-speed"]', 'no-such-module');
    await waitFor(async () => (await toasts(second)).texts.includes(failure), 'the failure toast');
    expect((await toasts(second)).theme).toBe('dark');
    await drawnShot(second, 'dark-toast', { x: 0, y: 600, width: 500, height: 300 });
    expect(readFileSync(config, 'utf8')).toBe(before);
  } finally {
    await second.close();
  }
});
