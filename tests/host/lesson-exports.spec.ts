// A lesson of a chart, a map and a 3D module exported from the 课堂 page through the real save
// dialog: the .pptx has a slide per module with its title and its picture drawn at slide size in
// a hidden frame, the PDF handout has a page per module with its text as text and its fonts
// embedded; a cancelled save writes nothing and leaves lessons.toml as it was.
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import JSZip from 'jszip';
import { test, expect } from './fixtures';
import { launchApp, xdotool } from './harness.mjs';
import { colourCount, decodePng, rendered, saveAs, saveDialog, until } from './ui.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

// The exported files, kept for a person to look at; out of the repository.
const KEEP = '/tmp/lumifa-lesson-exports';

// Each module with the size of its picture: a chart gives its own export, any other its frame.
const MODULES = [
  { id: 'fig-cutting-tool-speed', size: [2500, 1795] },
  { id: 'mse-origin-map', size: [1920, 1080] },
  { id: 'microscope-3d', size: [1920, 1080] },
].map((m) => ({ ...m, title: JSON.parse(readFileSync(join('modules', m.id, 'module.json'), 'utf8')).title as string }));
const LESSON = `version = 1\n\n[[lesson]]\nname = "晶体与材料"\nmodules = [${MODULES.map((m) => `"${m.id}"`).join(', ')}]\n`;

const lessonsFile = (home: string) => join(home, '.lumifa_app/lessons.toml');

async function seeded(display: Parameters<typeof launchApp>[0], home: string) {
  mkdirSync(join(home, '.lumifa_app'), { recursive: true });
  writeFileSync(lessonsFile(home), LESSON);
  const app = await launchApp(display, home);
  await rendered(app);
  await until(app, `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === '课堂')`, 'the 课堂 tab');
  await app.session.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '课堂').click(); return true;`);
  await until(app, `document.querySelector('[data-lesson="晶体与材料"]') !== null`, 'the lesson row');
  return app;
}

// Clicks a button of the lesson's row and answers the save dialog it opens (after the pictures).
async function exportTo(app: App, button: string, path: string | null) {
  await app.session.execute(
    `[...document.querySelectorAll('[data-lesson="晶体与材料"] button')].find((b) => b.textContent.trim() === arguments[0]).click(); return true;`,
    button,
  );
  await saveDialog(app, 90_000);
  if (path === null) await xdotool(app.display, 'key', '--clearmodifiers', 'Escape');
  else await saveAs(app, path);
}

test.beforeAll(() => mkdirSync(KEEP, { recursive: true }));

test('the lesson as slides and as a handout, each module drawn at slide size', async ({ display, home }) => {
  test.setTimeout(240_000);
  const app = await seeded(display, home);
  try {
    const folder = join(home, 'exports');
    mkdirSync(folder);

    const deckPath = join(folder, '课.pptx');
    await exportTo(app, '导出为幻灯片', deckPath);
    await until(app, `document.body.textContent.includes('已导出到 ${deckPath}')`, 'the deck saved', 30_000);
    copyFileSync(deckPath, join(KEEP, 'lesson.pptx'));
    const zip = await JSZip.loadAsync(readFileSync(deckPath));
    const slides = Object.keys(zip.files).filter((f) => /^ppt\/slides\/slide\d+\.xml$/.test(f));
    expect(slides).toHaveLength(3);
    for (const [n, module] of MODULES.entries()) {
      const slide = await zip.file(`ppt/slides/slide${n + 1}.xml`)!.async('string');
      expect(slide).toContain(module.title);
      const rels = await zip.file(`ppt/slides/_rels/slide${n + 1}.xml.rels`)!.async('string');
      const media = /Target="\.\.\/media\/([^"]+)"/.exec(rels)?.[1];
      const png = Buffer.from(await zip.file(`ppt/media/${media}`)!.async('uint8array'));
      writeFileSync(join(KEEP, `slide${n + 1}.png`), png);
      const picture = decodePng(png);
      expect([picture.width, picture.height], module.id).toEqual(module.size);
      // A drawn module, not an empty background.
      expect(colourCount(picture, { x: 0, y: 0, width: picture.width, height: picture.height }), module.id).toBeGreaterThan(50);
    }

    const handoutPath = join(folder, '讲义.pdf');
    await exportTo(app, '导出讲义', handoutPath);
    await until(app, `document.body.textContent.includes('已导出到 ${handoutPath}')`, 'the handout saved', 30_000);
    copyFileSync(handoutPath, join(KEEP, 'handout.pdf'));
    const pdf = readFileSync(handoutPath).toString('latin1');
    expect(pdf.startsWith('%PDF-')).toBe(true);
    expect(pdf.match(/\/Type\s*\/Page[^s]/g)?.length).toBeGreaterThanOrEqual(3);
    expect(pdf.match(/\/Subtype\s*\/Image/g)).toHaveLength(3);
    expect(pdf).toMatch(/\/FontFile[23]?/);
  } finally {
    await app.close();
  }
});

test('a cancelled export writes nothing and leaves the lesson as it was', async ({ display, home }) => {
  test.setTimeout(180_000);
  const app = await seeded(display, home);
  try {
    const files = () => readdirSync(home, { recursive: true }).map(String).filter((f) => /\.(pptx|pdf)$/.test(f));
    for (const button of ['导出为幻灯片', '导出讲义']) {
      await exportTo(app, button, null);
      await until(app, `document.querySelector('[data-sonner-toast][data-type="loading"]') === null`, 'the export to end');
    }
    expect(files()).toEqual([]);
    expect(readFileSync(lessonsFile(home), 'utf8')).toBe(LESSON);
    expect(existsSync(join(process.cwd(), '课.pptx'))).toBe(false);
  } finally {
    await app.close();
  }
});
