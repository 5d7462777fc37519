// The lessons page, "加入课堂" and presenting, with a fake host bridge that stores lessons.
import type { Page } from '@playwright/test';
import { test, expect } from '../fixtures';
import { hostCalls, installFakeHost, type FakeHostOptions } from './fake-host';
import { decodePng } from '../../host/ui.mjs';

type Lesson = { name: string; modules: string[]; notes?: string[] };

const CHART = 'fig-cutting-tool-speed';
const MAP = 'mse-origin-map';
const TETRA = 'materials-tetrahedron';

async function start(page: Page, options: FakeHostOptions = {}) {
  await installFakeHost(page, options);
  await page.goto('/index.html');
  await expect(page.locator('[data-anim-id]').first()).toBeVisible();
}

async function openLessons(page: Page) {
  await page.keyboard.press('Control+4');
  await expect(page.getByRole('heading', { name: '课堂', exact: true })).toBeVisible();
}

/** The lessons the page last stored through lessons_save. */
async function lastSaved(page: Page): Promise<Lesson[]> {
  const saves = (await hostCalls(page)).filter((c) => c.cmd === 'lessons_save');
  return saves.at(-1)?.args.lessons as Lesson[];
}

const rows = (page: Page) => page.locator('[data-module-row]');
const rowIds = (page: Page) => rows(page).evaluateAll((els) => els.map((el) => el.getAttribute('data-module-row')));

test.describe('lessons page', () => {
  test('sits third in the navigation, opens with Ctrl+4 and shows the empty state', async ({ page }) => {
    await start(page);
    await expect(page.locator('nav button')).toHaveText(['目录', '播放', '课堂', '设置']);
    await openLessons(page);
    await expect(page.locator('nav button[aria-current="page"]')).toHaveText('课堂');
    await expect(page.getByText('还没有课堂——在目录或播放页点「加入课堂」把动画加进来')).toBeVisible();
    await page.keyboard.press('Control+3');
    await expect(page.locator('nav button[aria-current="page"]')).toHaveText('设置');
  });

  test("the settings page lists the lessons' and the presenting keys", async ({ page }) => {
    await start(page);
    await page.keyboard.press('Control+3');
    const rows = page.locator('li', { has: page.locator('kbd') });
    const listed = await rows.evaluateAll((els) =>
      els.map((el) => [[...el.querySelectorAll('kbd')].map((k) => k.textContent).join('+'), el.lastElementChild?.textContent]),
    );
    for (const row of [
      ['Ctrl+4', '打开课堂'],
      ['F5', '开始授课：放映上次打开的课堂'],
      ['Shift+F5', '继续授课：从上次结束放映的动画开始'],
      ['PageDown+→+空格', '授课时：下一个'],
      ['PageUp+←', '授课时：上一个'],
      ['Esc', '授课时：先关闭激光笔、聚光灯或放大镜，再按一次结束放映'],
      ['数字+Enter', '授课时：转到第几个（批注打开时数字键是笔的颜色）'],
      ['L', '授课时：激光笔（再按一次关闭）'],
      ['S', '授课时：聚光灯（再按一次关闭）'],
      ['Z', '授课时：放大镜：放大指针处 2 倍，滚轮调倍数（再按一次关闭）'],
      ['1-6', '批注打开时：笔的颜色（红、蓝、绿、橙、黑、白）'],
      ['H', '批注打开时：荧光笔（再按一次回到笔）'],
      ['E', '批注打开时：清除这个动画的批注（可撤销）'],
    ])
      expect(listed).toContainEqual(row);
  });

  test('creates, renames and fills a lesson; reorders by keyboard and by drag; removes', async ({ page }) => {
    await start(page);
    await openLessons(page);
    await page.getByRole('button', { name: '新建课堂' }).click();
    await expect(page.getByText('这节课还没有动画——点「添加动画」从目录里挑选')).toBeVisible();
    expect(await lastSaved(page)).toEqual([{ name: '新课堂', modules: [] }]);

    await page.getByRole('button', { name: '重命名' }).click();
    await page.getByLabel('课堂名称').fill('  金属的热处理 ');
    await page.getByLabel('课堂名称').press('Enter');
    await expect(page.getByText('金属的热处理', { exact: true })).toBeVisible(); // trimmed by the host

    // The picker searches like the catalogue: "3D" finds the three 3D modules.
    await page.getByRole('button', { name: '添加动画' }).click();
    const search = page.getByLabel('搜索要添加的动画');
    await search.fill('3D');
    await expect(page.getByTestId('picker-results').locator('li')).toHaveCount(3);
    await search.fill('tetrahedron');
    await expect(page.getByTestId('picker-results')).toContainText('没有匹配「tetrahedron」的动画');
    for (const [query, id] of [['切削', CHART], ['材料科学与工程', MAP], ['四面体', TETRA]]) {
      await search.fill(query);
      await page.locator(`[data-testid="picker-results"] [data-anim-id="${id}"]`).getByRole('button').click();
    }
    await expect(rows(page)).toHaveCount(3);
    expect(await rowIds(page)).toEqual([CHART, MAP, TETRA]);

    // Alt+↓ / Alt+↑ on a focused row; the row keeps the focus.
    await rows(page).first().focus();
    await page.keyboard.press('Alt+ArrowDown');
    await expect.poll(() => rowIds(page)).toEqual([MAP, CHART, TETRA]);
    await expect(page.locator(`[data-module-row="${CHART}"]`)).toBeFocused();
    await page.keyboard.press('Alt+ArrowDown');
    await expect.poll(() => rowIds(page)).toEqual([MAP, TETRA, CHART]);
    await page.keyboard.press('Alt+ArrowUp');
    await page.keyboard.press('Alt+ArrowUp');
    await expect.poll(() => rowIds(page)).toEqual([CHART, MAP, TETRA]);
    await page.keyboard.press('ArrowDown'); // without Alt: no move
    expect(await rowIds(page)).toEqual([CHART, MAP, TETRA]);

    await page.locator(`[data-module-row="${TETRA}"]`).dragTo(page.locator(`[data-module-row="${CHART}"]`));
    await expect.poll(() => rowIds(page)).toEqual([TETRA, CHART, MAP]);
    expect(await lastSaved(page)).toEqual([{ name: '金属的热处理', modules: [TETRA, CHART, MAP] }]);

    await page.locator(`[data-module-row="${CHART}"]`).getByRole('button', { name: '移除' }).click();
    await expect.poll(() => rowIds(page)).toEqual([TETRA, MAP]);

    await page.getByRole('button', { name: '返回课堂列表' }).click();
    await expect(page.locator('[data-lesson="金属的热处理"]')).toContainText('2 个动画');
  });

  test('a note per module: added under its row, moved and removed with it, refused past 500 characters', async ({ page }) => {
    await start(page, { lessons: [{ name: '课', modules: [CHART, MAP] }] });
    await openLessons(page);
    await page.locator('[data-lesson="课"]').getByRole('button', { name: '编辑' }).click();
    const row = (id: string) => page.locator(`[data-module-row="${id}"]`);
    await row(CHART).getByRole('button', { name: '添加备注' }).click();
    await page.getByLabel('备注').fill('先讲刀具材料\n再看速度');
    await page.getByLabel('备注').press('Control+Enter');
    await expect(row(CHART).getByRole('button', { name: '备注：先讲刀具材料' })).toBeVisible();
    expect(await lastSaved(page)).toEqual([{ name: '课', modules: [CHART, MAP], notes: ['先讲刀具材料\n再看速度', ''] }]);

    await row(CHART).focus();
    await page.keyboard.press('Alt+ArrowDown');
    await expect.poll(() => rowIds(page)).toEqual([MAP, CHART]);
    expect(await lastSaved(page)).toEqual([{ name: '课', modules: [MAP, CHART], notes: ['', '先讲刀具材料\n再看速度'] }]);

    // Too long: the count turns red, nothing is sent, the text stays to be shortened.
    const saves = (await hostCalls(page)).length;
    await row(MAP).getByRole('button', { name: '添加备注' }).click();
    await page.getByLabel('备注').fill('注'.repeat(501));
    await expect(row(MAP)).toContainText('备注最多 500 个字：501 / 500');
    await page.getByLabel('备注').press('Control+Enter');
    await expect(page.getByLabel('备注')).toHaveAttribute('aria-invalid', 'true');
    expect((await hostCalls(page)).length).toBe(saves);
    await page.getByLabel('备注').press('Escape');
    await expect(row(MAP).getByRole('button', { name: '添加备注' })).toBeVisible();

    await row(CHART).getByRole('button', { name: '移除' }).click();
    await expect.poll(() => rowIds(page)).toEqual([MAP]);
    expect(await lastSaved(page)).toEqual([{ name: '课', modules: [MAP] }]);
  });

  test('a rejected rename shows the host text and keeps the typed name in the field to correct', async ({ page }) => {
    await start(page, { lessons: [{ name: '第一课', modules: [] }] });
    await openLessons(page);
    const long = '材料'.repeat(21);
    for (const [typed, text] of [
      ['   ', '重命名失败：课堂名称不能为空'],
      [long, `重命名失败：课堂名称最多 40 个字（「${long}」有 42 个）`],
    ]) {
      await page.locator('[data-lesson="第一课"]').getByRole('button', { name: '重命名' }).click();
      const field = page.getByLabel('课堂名称');
      await field.fill(typed);
      await field.press('Enter');
      await expect(page.locator('[data-sonner-toast]', { hasText: text })).toBeVisible();
      await expect(field).toHaveValue(typed);
      await field.press('Escape');
      await expect(page.locator('[data-lesson="第一课"]')).toBeVisible();
    }
    // Corrected, the name is stored.
    await page.locator('[data-lesson="第一课"]').getByRole('button', { name: '重命名' }).click();
    await page.getByLabel('课堂名称').fill(long.slice(0, 40));
    await page.getByLabel('课堂名称').press('Enter');
    await expect(page.locator(`[data-lesson="${long.slice(0, 40)}"]`)).toBeVisible();
  });

  test('deletes with a six-second undo that puts the lesson back in its place; duplicates', async ({ page }) => {
    await start(page, { lessons: [{ name: 'A', modules: [CHART] }, { name: 'B', modules: [MAP] }, { name: 'C', modules: [] }] });
    await openLessons(page);
    const names = () => page.locator('[data-lesson]').evaluateAll((els) => els.map((el) => el.getAttribute('data-lesson')));
    await page.locator('[data-lesson="B"]').getByRole('button', { name: '删除' }).click();
    await expect.poll(names).toEqual(['A', 'C']);
    const toast = page.locator('[data-sonner-toast]', { hasText: '已删除「B」' });
    await toast.getByRole('button', { name: '撤销' }).click();
    await expect.poll(names).toEqual(['A', 'B', 'C']);
    expect((await lastSaved(page))[1]).toEqual({ name: 'B', modules: [MAP] });

    await page.locator('[data-lesson="A"]').getByRole('button', { name: '复制' }).click();
    await expect.poll(names).toEqual(['A', 'A 副本', 'B', 'C']);
  });

  test('the undo lasts six seconds', async ({ page }) => {
    await page.clock.install();
    await start(page, { lessons: [{ name: 'A', modules: [] }] });
    await openLessons(page);
    await page.locator('[data-lesson="A"]').getByRole('button', { name: '删除' }).click();
    const toast = page.locator('[data-sonner-toast]', { hasText: '已删除「A」' });
    await expect(toast).toBeVisible();
    await page.clock.runFor(5_000);
    await expect(toast).toBeVisible();
    await page.clock.runFor(1_500);
    await expect(toast).toHaveCount(0);
  });

  test('exports and imports, reporting modules this version lacks', async ({ page }) => {
    await start(page, {
      lessons: [{ name: 'A', modules: [CHART] }],
      importReply: { lesson: { name: '同事的课', modules: [MAP] }, skipped: ['future-map', 'old-chart'] },
    });
    await openLessons(page);
    await page.locator('[data-lesson="A"]').getByRole('button', { name: '导出', exact: true }).click();
    await expect(page.locator('[data-sonner-toast]', { hasText: '已导出到 /home/user/A.lumifa-lesson' })).toBeVisible();
    const exported = (await hostCalls(page)).find((c) => c.cmd === 'lesson_export');
    expect(exported?.args).toEqual({ lesson: { name: 'A', modules: [CHART] } });

    await page.getByRole('button', { name: '导入' }).click();
    await expect(page.locator('[data-lesson="同事的课"]')).toContainText('1 个动画');
    await expect(page.locator('[data-sonner-toast]', { hasText: '2 个动画在此版本中不存在，已跳过：future-map、old-chart' })).toBeVisible();
    await expect(page.locator('[data-sonner-toast]', { hasText: '已导入「同事的课」' })).toBeVisible();
  });
});

test.describe('加入课堂', () => {
  test('from a card menu into a new lesson, and from the viewer into an existing one', async ({ page }) => {
    await start(page, { lessons: [{ name: '第一课', modules: [] }] });
    await page.locator(`[data-anim-id="${CHART}"]`).getByRole('button', { name: '加入课堂' }).click();
    const menu = page.getByRole('menu', { name: '加入课堂' });
    await expect(menu.getByRole('menuitem')).toHaveText(['第一课0', '新建课堂…']);
    await menu.getByRole('menuitem', { name: '新建课堂…' }).click();
    await expect(page.locator('[data-sonner-toast]', { hasText: '已加入「新课堂」' })).toBeVisible();
    await expect(page.locator('iframe')).toHaveCount(0); // the card did not open

    await page.locator(`[data-anim-id="${MAP}"]`).click();
    await page.getByRole('button', { name: '加入课堂' }).click();
    await page.getByRole('menuitem', { name: /第一课/ }).click();
    await expect(page.locator('[data-sonner-toast]', { hasText: '已加入「第一课」' })).toBeVisible();
    expect(await lastSaved(page)).toEqual([
      { name: '第一课', modules: [MAP] },
      { name: '新课堂', modules: [CHART] },
    ]);

    // Escape closes the menu and stays in the viewer.
    await page.getByRole('button', { name: '加入课堂' }).click();
    await expect(page.getByRole('menu')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByRole('menu')).toHaveCount(0);
    await expect(page.locator('iframe')).toHaveCount(1);
  });
});

test.describe('presenting', () => {
  const lesson = { name: '三个动画', modules: [CHART, MAP, TETRA] };
  const strip = (page: Page) => page.getByTestId('present-strip');
  const shown = (page: Page) => page.locator('[data-testid="present-stage"] iframe[data-shown="true"]');

  async function present(page: Page) {
    await start(page, { lessons: [lesson] });
    await openLessons(page);
    await page.locator('[data-lesson="三个动画"]').getByRole('button', { name: '开始授课' }).click();
    await expect(strip(page)).toContainText('1 / 3 · 切削刀具材料切削速度趋势');
  }

  test('ink from the strip and key I; each module keeps its own strokes; the keys still present', async ({ page }) => {
    await present(page);
    const box = (await shown(page).boundingBox())!;
    const y = box.y + box.height * 0.5;
    const blue = async () => {
      const shot = decodePng(await page.screenshot());
      const i = (Math.round(y) * shot.width + Math.round(box.x + box.width * 0.5)) * 4;
      const [r, g, b] = shot.pixels.subarray(i, i + 3);
      return Math.abs(r - 37) <= 8 && Math.abs(g - 99) <= 8 && Math.abs(b - 235) <= 8;
    };
    const toggle = strip(page).getByRole('button', { name: '批注' });
    // The strip hides 2 s after the pointer last moved: the pointer shows it, as a teacher's would.
    await page.mouse.move(box.x + 10, box.y + 10);
    await page.mouse.move(box.x + 20, box.y + 10);
    await expect(strip(page)).toHaveAttribute('data-shown', 'true');
    await toggle.click();
    await expect(toggle).toHaveAttribute('aria-pressed', 'true');
    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '蓝色', exact: true }).click();
    await page.mouse.move(box.x + box.width * 0.3, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.7, y, { steps: 8 });
    await page.mouse.up();
    expect(await blue()).toBe(true);

    // I turns ink off, also with the focus in the module; the remote keys move on.
    await page.keyboard.press('i');
    await expect(toggle).toHaveAttribute('aria-pressed', 'false');
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3');
    await expect(shown(page)).toHaveAttribute('data-anim-id', MAP);
    expect(await blue()).toBe(false);
    await page.frameLocator('[data-testid="present-stage"] iframe[data-shown="true"]').locator('body').click();
    await page.keyboard.press('i');
    await expect(toggle).toHaveAttribute('aria-pressed', 'true');
    await page.keyboard.press('PageUp');
    await expect(strip(page)).toContainText('1 / 3');
    await expect.poll(blue).toBe(true);
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('presenter')).toHaveCount(0);
  });

  test("black and white screens show none of the module's ink; each keeps its own ink for the lesson", async ({ page }) => {
    await present(page);
    const box = (await shown(page).boundingBox())!;
    const at = (v: number) => [box.x + box.width * 0.5, box.y + box.height * v] as [number, number];
    const colours = async () => {
      const shot = decodePng(await page.screenshot());
      return [0.5, 0.3].map((v) => {
        const [x, y] = at(v).map(Math.round);
        const [r, g, b] = shot.pixels.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);
        if (Math.abs(r - 37) <= 8 && Math.abs(g - 99) <= 8 && Math.abs(b - 235) <= 8) return 'blue';
        return r + g + b < 30 ? 'black' : r + g + b > 735 ? 'white' : 'other';
      });
    };
    // The module with its line at half height, and none of the sheet's line above it.
    const moduleInk = async () => {
      const [middle, above] = await colours();
      return middle === 'blue' && above !== 'blue';
    };
    const line = async (v: number) => {
      const [x, y] = at(v);
      await page.mouse.move(x - 80, y);
      await page.mouse.down();
      await page.mouse.move(x + 80, y, { steps: 8 });
      await page.mouse.up();
    };
    // Ink on by its key: the strip may hide again before a click on a busy machine.
    await page.keyboard.press('i');
    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '蓝色', exact: true }).click();
    await line(0.5);
    await expect.poll(moduleInk).toBe(true);

    await page.keyboard.press('b');
    await expect.poll(colours).toEqual(['black', 'black']);
    await line(0.3);
    await expect.poll(colours).toEqual(['black', 'blue']);
    await page.keyboard.press('b');
    await expect.poll(moduleInk).toBe(true);
    await page.keyboard.press(',');
    await expect.poll(colours).toEqual(['white', 'white']);
    await page.keyboard.press(',');
    await page.keyboard.press('.');
    await expect.poll(colours).toEqual(['black', 'blue']);
    // "Next" leaves the sheet for the next module, which has no ink.
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3');
    await expect(page.getByTestId('present-blank')).toHaveCount(0);
    expect((await colours())[0]).not.toBe('blue');
  });

  test('a lesson holds whiteboard sheets, added in the editor; a sheet keeps its ink while the lesson is presented', async ({ page }) => {
    await start(page, { lessons: [{ name: '推导', modules: [CHART, MAP] }] });
    await openLessons(page);
    await page.locator('[data-lesson="推导"]').getByRole('button', { name: '编辑' }).click();
    await page.getByRole('button', { name: '添加白板' }).click();
    await expect.poll(() => lastSaved(page)).toEqual([{ name: '推导', modules: [CHART, MAP, 'sheet:white'] }]);
    await page.getByRole('button', { name: '添加黑板' }).click();
    await expect(rows(page)).toHaveCount(4);
    // The white sheet between the two modules, as a teacher plans a derivation.
    await page.locator('[data-module-row="sheet:white"]').getByRole('button', { name: '上移' }).click();
    await expect.poll(() => lastSaved(page)).toEqual([{ name: '推导', modules: [CHART, 'sheet:white', MAP, 'sheet:black'] }]);
    await expect(rows(page).nth(1)).toHaveAccessibleName('2. 白板');

    await page.getByRole('button', { name: '开始授课' }).click();
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 4 · 白板');
    await expect(page.getByTestId('present-sheet')).toHaveAttribute('data-sheet', 'white');
    const box = (await page.getByTestId('present-stage').boundingBox())!;
    const y = box.y + box.height * 0.4;
    const blueAt = async () => {
      const shot = decodePng(await page.screenshot());
      const i = (Math.round(y) * shot.width + Math.round(box.x + box.width * 0.5)) * 4;
      const [r, g, b] = shot.pixels.subarray(i, i + 3);
      return Math.abs(r - 37) <= 8 && Math.abs(g - 99) <= 8 && Math.abs(b - 235) <= 8;
    };
    // Ink on by its key: the strip may hide again before a click on a busy machine.
    await page.keyboard.press('i');
    await page.getByRole('toolbar', { name: '批注工具' }).getByRole('button', { name: '蓝色', exact: true }).click();
    await page.mouse.move(box.x + box.width * 0.3, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.7, y, { steps: 8 });
    await page.mouse.up();
    await expect.poll(blueAt).toBe(true);

    // "Next" leaves the sheet for the module; the blackboard after it is a sheet of its own.
    await page.keyboard.press('PageDown');
    await expect(shown(page)).toHaveAttribute('data-anim-id', MAP);
    await expect(page.getByTestId('present-sheet')).toHaveCount(0);
    await expect.poll(blueAt).toBe(false);
    await page.keyboard.press('PageDown');
    await expect(page.getByTestId('present-sheet')).toHaveAttribute('data-sheet', 'black');
    expect(await blueAt()).toBe(false);
    await page.keyboard.press('PageUp');
    await page.keyboard.press('PageUp');
    await expect(page.getByTestId('present-sheet')).toHaveAttribute('data-sheet', 'white');
    await expect.poll(blueAt).toBe(true);
    const touched = (await hostCalls(page)).filter((c) => c.cmd === 'recent_touch').map((c) => c.args.id);
    expect(touched).toEqual([CHART, MAP, MAP]);
  });

  test('a lesson that starts with a sheet loads no page for it and has the module after it loaded ahead', async ({ page }) => {
    const missing: string[] = [];
    page.on('response', (response) => void (response.status() >= 400 && missing.push(response.url())));
    await start(page, { lessons: [{ name: '先板书', modules: ['sheet:black', CHART] }] });
    await openLessons(page);
    await page.locator('[data-lesson="先板书"]').getByRole('button', { name: '开始授课' }).click();
    await expect(strip(page)).toContainText('1 / 2 · 黑板');
    await expect(page.getByTestId('present-sheet')).toHaveAttribute('data-sheet', 'black');
    await expect(page.locator(`[data-testid="present-stage"] iframe[data-shown="false"][data-anim-id="${CHART}"]`)).toHaveCount(1);
    await page.keyboard.press('PageDown');
    await expect(shown(page)).toHaveAttribute('data-anim-id', CHART);
    await expect(page.getByTestId('present-sheet')).toHaveCount(0);
    expect(missing).toEqual([]);
  });

  test('moves with the keys wherever the focus is, blanks, ends with the end slide', async ({ page }) => {
    await present(page);
    // The next module is loaded ahead in the hidden frame.
    await expect(page.locator(`[data-testid="present-stage"] iframe[data-shown="false"][data-anim-id="${MAP}"]`)).toHaveCount(1);
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3 · 材料科学与工程生源地图');
    await expect(shown(page)).toHaveAttribute('data-anim-id', MAP);

    // Focus inside the module's frame: the keys still present.
    await page.frameLocator('[data-testid="present-stage"] iframe[data-shown="true"]').locator('body').click();
    await page.keyboard.press('ArrowLeft');
    await expect(strip(page)).toContainText('1 / 3');
    await page.frameLocator('[data-testid="present-stage"] iframe[data-shown="true"]').locator('body').click();
    await page.keyboard.press('3');
    await page.keyboard.press('Enter');
    await expect(strip(page)).toContainText('3 / 3 · 材料关系四面体');

    await page.keyboard.press('b');
    await expect(page.getByTestId('present-blank')).toHaveAttribute('data-screen', 'black');
    await page.keyboard.press('b');
    await expect(page.getByTestId('present-blank')).toHaveCount(0);
    await page.keyboard.press(',');
    await expect(page.getByTestId('present-blank')).toHaveAttribute('data-screen', 'white');
    await page.keyboard.press(',');

    await page.keyboard.press('PageDown');
    await expect(page.getByTestId('present-end')).toContainText('本节课结束三个动画');
    await page.keyboard.press('PageDown');
    await expect(page.getByTestId('presenter')).toHaveCount(0);
    await expect(page.locator('[data-lesson="三个动画"]')).toBeVisible();

    const touched = (await hostCalls(page)).filter((c) => c.cmd === 'recent_touch').map((c) => c.args.id);
    expect(touched).toEqual([CHART, MAP, CHART, TETRA]);
  });

  test('a module loaded ahead is told it is off screen, and told again once the frame showing it is painted', async ({ page }) => {
    // Every document notes what its parent tells it, with the time on the clock all documents
    // share (the frames have an origin of their own: the parent's clock is out of their reach).
    await page.addInitScript(() => {
      const w = window as unknown as { told: { on: unknown; at: number }[] };
      w.told = [];
      window.addEventListener('message', (e) => {
        if (e.source === window.parent && e.data?.type === 'lf-frame-shown') w.told.push({ on: e.data.on, at: performance.timeOrigin + performance.now() });
      });
    });
    await present(page);
    const told = async (id: string) => (await page.frame({ url: new RegExp(id) })?.evaluate(() => (window as unknown as { told: { on: unknown; at: number }[] }).told)) ?? [];
    await expect.poll(async () => (await told(MAP)).map((t) => t.on)).toEqual([false]);
    expect(await told(CHART)).toEqual([]);

    await page.keyboard.press('PageDown');
    await expect.poll(async () => (await told(MAP)).map((t) => t.on)).toEqual([false, true]);
    const shownMark = await page.evaluate(() => performance.timeOrigin + performance.getEntriesByName('present:shown').at(-1)!.startTime);
    expect((await told(MAP))[1].at).toBeGreaterThanOrEqual(shownMark);
    // The chart left the screen: told so at the swap, then its frame loads the module after the next.
    await expect.poll(() => page.frame({ url: new RegExp(TETRA) })?.evaluate(() => (window as unknown as { told: { on: unknown }[] }).told.map((t) => t.on))).toEqual([false]);
    await page.keyboard.press('PageDown');
    await expect.poll(async () => (await told(TETRA)).map((t) => t.on)).toEqual([false, true]);
  });

  test('keys pressed inside a module that is still loading reach the presenter', async ({ page }) => {
    // The chart's document, when asked for while `hold` is set, ends its head with a script that
    // is held back until the end, so the document stays loading (the frame script at its top has
    // run). The script's address is used nowhere else:
    // the engine cannot answer it from its cache, as it may the chart's library.
    let hold = false;
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    await page.route(`**/${CHART}/index.html`, async (route) => {
      if (!hold) return route.continue();
      const response = await route.fetch();
      const body = (await response.text()).replace('</head>', '<script src="/held-back.js"></script></head>');
      await route.fulfill({ response, body });
    });
    await page.route('**/held-back.js', async (route) => {
      await held;
      await route.fulfill({ contentType: 'text/javascript', body: '' });
    });
    await present(page);
    await page.keyboard.press('End');
    await expect(shown(page)).toHaveAttribute('data-anim-id', TETRA);
    await page.frameLocator('[data-testid="present-stage"] iframe[data-shown="true"]').locator('body').click();

    hold = true;
    await page.keyboard.press('Home'); // the chart is in neither frame: it loads in the shown one
    await expect(strip(page)).toContainText('1 / 3');
    await expect.poll(() => page.frame({ url: new RegExp(CHART) })?.evaluate(() => document.readyState)).toBe('loading');
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3');
    release();
  });

  test('the strip hides two seconds after the pointer stops; its buttons work; Esc leaves', async ({ page }) => {
    // Time moves only when the test says, so the strip stays while the test clicks it.
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await present(page);
    await page.clock.runFor(1_500);
    await expect(strip(page)).toHaveAttribute('data-shown', 'true');
    await page.clock.runFor(1_000);
    await expect(strip(page)).toHaveAttribute('data-shown', 'false');
    await page.mouse.move(300, 300);
    await page.mouse.move(310, 300);
    await expect(strip(page)).toHaveAttribute('data-shown', 'true');
    await strip(page).getByRole('button', { name: '下一个' }).click();
    await expect(strip(page)).toContainText('2 / 3');
    await strip(page).getByRole('button', { name: '上一个' }).click();
    await expect(strip(page)).toContainText('1 / 3');
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('presenter')).toHaveCount(0);
    await expect(page.getByRole('heading', { name: '课堂', exact: true })).toBeVisible();
  });

  test('F5 in the viewer presents the current lesson, Shift+F5 from the open module; Esc returns to it', async ({ page }) => {
    await start(page, { lessons: [lesson] });
    await openLessons(page);
    await page.locator('[data-lesson="三个动画"]').getByRole('button', { name: '编辑' }).click();
    await page.keyboard.press('Control+1');
    await page.locator(`[data-anim-id="${MAP}"]`).click();
    await expect(page.locator('iframe')).toHaveAttribute('title', '材料科学与工程生源地图');
    await page.getByRole('button', { name: '说明' }).focus();
    await page.keyboard.press('Shift+F5');
    await expect(strip(page)).toContainText('2 / 3');
    await page.keyboard.press('Escape');
    await expect(page.locator('iframe')).toHaveAttribute('title', '材料科学与工程生源地图');
    await page.getByRole('button', { name: '说明' }).focus();
    await page.keyboard.press('F5');
    await expect(strip(page)).toContainText('1 / 3');
  });

  test('right after start F5 presents from the search field; Shift+F5 resumes where the last show ended, also after a restart', async ({ page }) => {
    const other = { name: '另一课', modules: [TETRA, MAP] };
    await start(page, { lessons: [other, lesson] });
    await page.getByLabel('搜索动画').focus();
    await page.keyboard.press('F5'); // nothing presented yet: the first lesson
    await expect(strip(page)).toContainText('1 / 2 · 材料关系四面体');
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('presenter')).toHaveCount(0);

    await openLessons(page);
    await page.locator('[data-lesson="三个动画"]').getByRole('button', { name: '开始授课' }).click();
    await page.keyboard.press('PageDown');
    await expect(strip(page)).toContainText('2 / 3');
    await page.keyboard.press('Escape');

    // A restart: the page starts afresh, its storage stays.
    await page.reload();
    await expect(page.locator('[data-anim-id]').first()).toBeVisible();
    await page.keyboard.press('Shift+F5');
    await expect(strip(page)).toContainText('2 / 3 · 材料科学与工程生源地图');
    await page.keyboard.press('Escape');
    await page.keyboard.press('F5');
    await expect(strip(page)).toContainText('1 / 3 · 切削刀具材料切削速度趋势');
  });
});
