import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { test, expect } from '../../tests/browser/fixtures';

// Globals of the map document's script, read inside page.evaluate (tx and ty are only reset).
// eslint-disable-next-line @typescript-eslint/no-unused-vars
declare let k: number, tx: number, ty: number;
declare const GEO: { pref: unknown[][] };
declare const ENTS: unknown[][];
declare const BY_NAME: Map<string, number[]>;
declare function apply(anim: boolean): void;

const DOC = '/animations/xj-enterprise-map/index.html';

async function clientPoint(page: Page, x: number, y: number) {
  return page.evaluate(([px, py]) => {
    const m = (document.getElementById('vp') as unknown as SVGGraphicsElement).getScreenCTM()!;
    const p = new DOMPoint(px, py).matrixTransform(m);
    return { x: p.x, y: p.y };
  }, [x, y]);
}

async function indexOf(page: Page, name: string, site: string) {
  return page.evaluate(([n, s]) => ENTS.findIndex((e) => e[0] === n && e[6] === s), [name, site]);
}

// Zooms to the deepest level about a site, which then lies under the cursor.
async function zoomOnto(page: Page, ei: number) {
  const [x, y] = await page.evaluate((i) => [ENTS[i][8] as number, ENTS[i][9] as number], ei);
  const p = await clientPoint(page, x, y);
  await page.mouse.move(Math.round(p.x), Math.round(p.y));
  // 1.0018^1600 ≈ 18: past the limit.
  await page.mouse.wheel(0, -800);
  await page.mouse.wheel(0, -800);
  await expect.poll(() => page.evaluate(() => k)).toBe(12);
  return clientPoint(page, x, y);
}

async function dot(page: Page, ei: number) {
  return page.locator(`circle.ent[data-ei="${ei}"]`);
}

test.describe('readouts', () => {
  test('region summaries and a site readout', async ({ page }) => {
    await page.goto(DOC);
    for (const [id, text] of [['cEnts', '270'], ['cSites', '284'], ['cRegions', '20'], ['cCats', '12']]) await expect(page.locator('#' + id)).toHaveText(text);
    const cases: [string, string][] = [
      ['乌鲁木齐市', '乌鲁木齐市 · 51 家企业金属材料 13 · 科研院所·检测 9 · 煤化工 6'],
      ['哈密市', '哈密市 · 35 家企业煤化工 12 · 风电装备 12 · 金属材料 6'],
      ['图木舒克市', '图木舒克市暂无入驻企业'],
    ];
    for (const [name, text] of cases) {
      const pi = await page.evaluate((n) => GEO.pref.findIndex((p) => p[0] === n), name);
      const path = page.locator(`path.prov[data-pi="${pi}"]`);
      const box = (await path.boundingBox())!;
      await path.dispatchEvent('pointermove', { clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 });
      await expect(page.locator('#tip'), name).toHaveText(text);
    }
    const b = await indexOf(page, '新疆宏泰重工有限公司', '若羌塔筒基地');
    await (await dot(page, b)).dispatchEvent('pointermove', { clientX: 300, clientY: 300 });
    await expect(page.locator('#tip b')).toHaveText('新疆宏泰重工有限公司（宏泰重工（若羌）） · 风电装备');
    await expect(page.locator('#tip')).toHaveText('新疆宏泰重工有限公司（宏泰重工（若羌）） · 风电装备若羌塔筒基地 · 巴州若羌县（新能源装备制造产业园）点击查看企业详情');
  });
});

test.describe('view and legend', () => {
  test('dots and region labels keep their on-screen size at k = 1, 2 and 12', async ({ page }) => {
    await page.goto(DOC);
    const first = page.locator('circle.ent').first();
    const label = page.locator('text.plabel').first();
    const sizes = async () => [(await first.boundingBox())!.width, (await label.boundingBox())!.height];
    expect([await first.getAttribute('r'), await first.getAttribute('stroke-width')]).toEqual(['4', '1.1']);
    const [dot1, label1] = await sizes();
    await page.evaluate(() => {
      k = 2;
      tx = 0;
      ty = 0;
      apply(false);
    });
    expect([await first.getAttribute('r'), await first.getAttribute('stroke-width')]).toEqual(['2.00', '0.55']);
    await page.evaluate(() => {
      k = 1;
      apply(false);
    });
    await zoomOnto(page, 0);
    const attrs = await page.locator('circle.ent').evaluateAll((els) => [...new Set(els.map((e) => `${e.getAttribute('r')}/${e.getAttribute('stroke-width')}`))]);
    expect(attrs).toEqual(['0.33/0.09']);
    const [dot12, label12] = await sizes();
    expect(Math.abs(dot12 - dot1)).toBeLessThan(0.1 * dot1);
    expect(Math.abs(label12 - label1)).toBeLessThan(0.1 * label1);
  });

  test('region labels lie above every outline and site dot', async ({ page }) => {
    await page.goto(DOC);
    const order = await page.evaluate(() => {
      const all = [...document.querySelectorAll('#vp .prov, #vp .ent, #vp .plabel')];
      const firstLabel = all.findIndex((e) => e.classList.contains('plabel'));
      const lastShape = all.findLastIndex((e) => !e.classList.contains('plabel'));
      return { labels: all.filter((e) => e.classList.contains('plabel')).length, firstLabel, lastShape };
    });
    expect(order.labels).toBeGreaterThan(10);
    expect(order.firstLabel).toBeGreaterThan(order.lastShape);
  });

  test('legend: select, reselect and switch', async ({ page }) => {
    await page.goto(DOC);
    const keys = page.locator('#legend .lg');
    await expect(keys).toHaveCount(12);
    const dimmed = () => page.locator('circle.ent.dim').count();
    await keys.nth(5).click();
    await expect(keys.nth(5)).toHaveClass(/\bon\b/);
    expect(await dimmed()).toBe(284 - 69);
    await keys.nth(5).click();
    await expect(page.locator('#legend .lg.on')).toHaveCount(0);
    expect(await dimmed()).toBe(0);
    await keys.nth(5).click();
    await keys.nth(1).click();
    await expect(page.locator('#legend .lg.on')).toHaveCount(1);
    await expect(keys.nth(1)).toHaveClass(/\bon\b/);
    expect(await dimmed()).toBe(284 - 38);
  });
});

test.describe('detail panel', () => {
  test('a still click opens the panel, a drag does not, a click on empty map closes it', async ({ page }) => {
    await page.goto(DOC);
    const a = await indexOf(page, '洛浦天山水泥有限责任公司', '洛浦厂区');
    const p = await zoomOnto(page, a);
    const panel = page.locator('#panel');

    // A drag of more than 5 px that starts on the dot pans and opens nothing.
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.mouse.move(p.x + 40, p.y + 10, { steps: 4 });
    await page.mouse.up();
    await expect(panel).toBeHidden();

    const moved = await clientPoint(page, 296, 718.2);
    await page.mouse.click(moved.x, moved.y);
    await expect(panel).toBeVisible();
    await expect(panel.locator('.pt')).toHaveText('洛浦天山水泥有限责任公司（洛浦天山水泥）');
    await expect(panel.locator('.sec i').first()).toHaveText('基地 · 南疆-和田');
    await expect(panel.locator('.prec')).toHaveText('点位精度：园区级示意');
    await expect(panel.locator('.tail')).toHaveText('完整信息请见「霁禾」应用');
    await expect(panel.getByText('全部基地', { exact: false })).toHaveCount(0);

    // A still click on the map where no site lies closes it.
    const empty = await page.evaluate(([x, y]) => {
      for (let dy = 0; dy < 300; dy += 7) {
        const el = document.elementFromPoint(x, y - 100 - dy);
        if (el && el.classList.contains('prov')) return { x, y: y - 100 - dy };
      }
      return null;
    }, [moved.x, moved.y]);
    await page.mouse.click(empty!.x, empty!.y);
    await expect(panel).toBeHidden();

    // Escape and the wheel close it too.
    await page.mouse.click(moved.x, moved.y);
    await expect(panel).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(panel).toBeHidden();
    await page.mouse.click(moved.x, moved.y);
    await page.mouse.wheel(0, 100);
    await expect(panel).toBeHidden();
  });

  test('three sites: chips re-anchor the panel, also at a dot outside the zoomed view', async ({ page }) => {
    await page.goto(DOC);
    const b = await indexOf(page, '新疆宏泰重工有限公司', '若羌塔筒基地');
    const p = await zoomOnto(page, b);
    await page.mouse.click(p.x, p.y);
    const panel = page.locator('#panel');
    await expect(panel.locator('.sec i').nth(1)).toHaveText('全部基地（3）');
    const chips = panel.locator('.sj');
    await expect(chips).toHaveCount(3);
    await expect(panel.locator('.sj.on')).toHaveText('若羌塔筒基地');

    const sibling = await page.evaluate(() => BY_NAME.get('新疆宏泰重工有限公司')!.find((i) => ENTS[i][6] !== '若羌塔筒基地')!);
    const siteName = await page.evaluate((i) => ENTS[i][6] as string, sibling);
    await panel.locator('.sj', { hasText: siteName }).click();
    await expect(panel.locator('.sj.on')).toHaveText(siteName);
    const stage = (await page.locator('#stage').boundingBox())!;
    const target = (await (await dot(page, sibling)).boundingBox())!;
    // The sibling's dot lies outside the stage: the panel is clamped to the stage's margins.
    expect(target.x > stage.x + stage.width || target.y > stage.y + stage.height || target.x < stage.x || target.y < stage.y).toBe(true);
    const box = (await panel.boundingBox())!;
    const mx = target.x + target.width / 2 - stage.x;
    const my = target.y - stage.y;
    let x = mx + 14;
    if (x + box.width > stage.width - 8) x = mx - 14 - box.width;
    x = Math.max(8, Math.min(x, stage.width - box.width - 8));
    const y = Math.max(8, Math.min(my - 12, Math.max(8, stage.height - box.height - 8)));
    expect(box.x - stage.x).toBeCloseTo(x, 0);
    expect(box.y - stage.y).toBeCloseTo(y, 0);
    expect(box.x - stage.x).toBeGreaterThanOrEqual(8 - 0.5);
    expect(box.x + box.width).toBeLessThanOrEqual(stage.x + stage.width - 8 + 0.5);

    await panel.locator('#pClose').click();
    await expect(panel).toBeHidden();
    expect(await panel.innerHTML()).toBe('');
  });

  test('data texts with <, & and " render as text', async ({ page }) => {
    const record = readFileSync(new URL('./fixtures/escape-record.json', import.meta.url), 'utf8').trim();
    const doc = await (await page.request.get(DOC)).text();
    // Written into the data block the way the generator writes data: "</" escaped inside the script.
    const fixture = doc.replace('\n//DATA>>\n', `\nENTS.push(${record.replace(/<\//g, '<\\/')});\n//DATA>>\n`);
    expect(fixture).not.toBe(doc);
    await page.route('**/xj-enterprise-map/escape-fixture.html', (route) => route.fulfill({ body: fixture, contentType: 'text/html; charset=utf-8' }));
    await page.goto('/animations/xj-enterprise-map/escape-fixture.html');
    const rec = JSON.parse(record) as string[];
    const ei = await page.evaluate(() => ENTS.length - 1);
    await page.evaluate((i) => (window as unknown as { openPanel: (i: number) => void }).openPanel(i), ei);
    const panel = page.locator('#panel');
    await expect(panel.locator('.pt')).toHaveText(`${rec[0]}（${rec[1]}）`);
    await expect(panel).toContainText(rec[7]);
    await expect(panel).toContainText(rec[11]);
    await expect(panel).toContainText(rec[16]);
    expect(await panel.locator('img, script, b:not(.sec b), u, em, a, s').count()).toBe(0);
    await (await dot(page, ei)).dispatchEvent('pointermove', { clientX: 300, clientY: 300 });
    await expect(page.locator('#tip b')).toContainText(rec[0]);
    expect(await page.locator('#tip img, #tip u').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __injected?: number }).__injected)).toBeUndefined();
  });
});

test('export mode hides the buttons and the footer', async ({ page }) => {
  await page.goto(DOC + '?export');
  await expect(page.locator('#wrap')).toHaveClass(/export/);
  await expect(page.locator('#bFs')).toBeHidden();
  await expect(page.locator('#foot')).toBeHidden();
  await expect(page.locator('#legend')).toBeVisible();
});

test('full screen fallback: Escape leaves it before it closes the panel', async ({ page }) => {
  await page.addInitScript(() => {
    Element.prototype.requestFullscreen = () => Promise.reject(new Error('refused'));
  });
  await page.goto(DOC);
  await page.click('#bFs');
  await expect(page.locator('#wrap')).toHaveClass(/fixed/);
  const a = await indexOf(page, '洛浦天山水泥有限责任公司', '洛浦厂区');
  await page.evaluate((i) => (window as unknown as { openPanel: (i: number) => void }).openPanel(i), a);
  await page.keyboard.press('Escape');
  await expect(page.locator('#wrap')).not.toHaveClass(/fixed/);
  await expect(page.locator('#panel')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.locator('#panel')).toBeHidden();
});
