import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { contrast } from '../../tests/browser/layout';

const DOC = '/animations/geologic-24-hour-clock/index.html';
const DOTTED_EVENTS = [0, 1, 2, 3, 4, 5, 6, 7, 8];

async function open(page: Page) {
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(DOC);
}

// Screen point of a spot in dial coordinates: hour h (0 at the top, clockwise) at radius r.
async function dialPoint(page: Page, r: number, h: number) {
  return page.locator('#clock').evaluate((svg: SVGSVGElement, [rr, hh]) => {
    const a = (hh * Math.PI) / 12;
    const p = new DOMPoint(560 + rr * Math.sin(a), 560 - rr * Math.cos(a)).matrixTransform(svg.getScreenCTM()!);
    return { x: Math.round(p.x), y: Math.round(p.y) };
  }, [r, h]);
}

// Screen point in the middle of a glyph of a text element (also on a text path).
async function glyphPoint(page: Page, selector: string, char = 1) {
  return page.locator(selector).first().evaluate((el: SVGTextContentElement, i) => {
    const box = el.getExtentOfChar(i);
    const p = new DOMPoint(box.x + box.width / 2, box.y + box.height / 2).matrixTransform(el.getScreenCTM()!);
    return { x: Math.round(p.x), y: Math.round(p.y) };
  }, char);
}

async function elementCentre(page: Page, selector: string) {
  const box = (await page.locator(selector).first().boundingBox())!;
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

async function tooltip(page: Page) {
  return page.locator('#tip').evaluate((tip) => ({
    shown: getComputedStyle(tip).display !== 'none',
    head: tip.querySelector('#tipHead')!.textContent,
    desc: tip.querySelector('#tipDesc')!.textContent,
    time: tip.querySelector('#tipTime')!.textContent,
  }));
}

const readout = (page: Page) => page.locator('#readout').textContent();

// Steps the page's clock one frame at a time until the readout satisfies `done`.
async function runUntil(page: Page, done: (text: string) => boolean, maxFrames = 2000) {
  for (let i = 0; i < maxFrames; i++) {
    const text = (await readout(page)) ?? '';
    if (done(text)) return text;
    await page.clock.runFor(16);
  }
  throw new Error(`readout never matched; last: ${await readout(page)}`);
}

test.describe('geologic 24-hour clock', () => {
  test('eon names read upright, left to right, at 4.5 : 1 against their halo', async ({ page }) => {
    await open(page);
    const names = await page.locator('text.eon').evaluateAll((els) => (els as SVGTextElement[]).map((t) => {
      const cs = getComputedStyle(t);
      return {
        name: t.textContent!,
        turn: t.getRotationOfChar(1),
        first: t.getStartPositionOfChar(0).x,
        last: t.getStartPositionOfChar(t.getNumberOfChars() - 1).x,
        fill: cs.fill,
        halo: cs.stroke,
        width: parseFloat(cs.strokeWidth),
        order: cs.paintOrder,
      };
    }));
    expect(names.map((n) => n.name)).toEqual(['冥古宙', '太古宙', '元古宙', '显生宙']);
    for (const n of names) {
      // Upright: a glyph turned by less than a quarter turn either way.
      expect(Math.abs(((n.turn + 540) % 360) - 180), n.name).toBeLessThan(90);
      expect(n.first, n.name).toBeLessThanOrEqual(n.last);
      expect(n.order, n.name).toBe('stroke');
      expect(n.width, n.name).toBeGreaterThanOrEqual(3);
      expect(contrast(n.fill, n.halo), n.name).toBeGreaterThanOrEqual(4.5);
    }
  });

  test.describe('hover readout', () => {
    type Case = { what: string; at: (page: Page) => Promise<{ x: number; y: number }>; head: string; time: string };
    const cases: Case[] = [
      {
        what: 'the dot of event 8',
        at: (p) => elementCentre(p, 'circle[data-ev="8"]'),
        head: '多细胞生物出现 · 约6亿年前',
        time: '对应钟点约 20:12',
      },
      {
        what: 'the label 人类出现',
        at: (p) => glyphPoint(p, 'text[data-ev="11"]'),
        head: '人类出现 · 约300万年前',
        time: '对应钟点约 23:57',
      },
      {
        what: 'the two-line label of event 0',
        at: (p) => glyphPoint(p, 'text[data-ev="0"]', 8),
        head: '最古老的岩石（39亿年前） · 约39亿年前',
        time: '对应钟点约 01:30',
      },
      {
        what: 'the eon name 太古宙',
        at: (p) => glyphPoint(p, 'text[data-eon="1"]'),
        head: '太古宙 · 约40—25亿年前',
        time: '',
      },
      {
        what: 'the pink wedge',
        at: (p) => dialPoint(p, 300, 22),
        head: '显生宙（粉色楔）',
        time: '',
      },
      {
        what: 'an inner ring band at 6 h',
        at: (p) => dialPoint(p, 196, 6),
        head: '太古宙 · 约40—25亿年前',
        time: '',
      },
      {
        what: 'the highlighted outer band at 19.5 h',
        at: (p) => dialPoint(p, 305, 19.5),
        head: '元古宙 · 约25—5.4亿年前',
        time: '',
      },
      {
        what: 'the human silhouette',
        at: (p) => elementCentre(p, '[data-icon="human"]'),
        head: '人类出现 · 约300万年前',
        time: '对应钟点约 23:57',
      },
      {
        what: 'the fish silhouette',
        at: (p) => elementCentre(p, '[data-icon="fish"]'),
        head: '显生宙 · 约5.4亿年前—今',
        time: '',
      },
    ];
    for (const c of cases) {
      test(`over ${c.what}`, async ({ page }) => {
        await open(page);
        const at = await c.at(page);
        await page.mouse.move(at.x, at.y);
        const tip = await tooltip(page);
        expect(tip.shown).toBe(true);
        expect(tip.head).toBe(c.head);
        expect(tip.desc).not.toBe('');
        expect(tip.time).toBe(c.time);
        await expect(page.locator('#tipTime')).toBeVisible({ visible: c.time !== '' });
      });
    }

    test('the wedge names its own text; the clock face and leaving the drawing hide the tooltip', async ({ page }) => {
      await open(page);
      const wedge = await dialPoint(page, 300, 22);
      await page.mouse.move(wedge.x, wedge.y);
      expect((await tooltip(page)).desc).toBe(
        '约 5.4 亿年前至今——生命大爆发、动植物登陆与人类时代；楔形随时间“爆发式”展开，覆盖在环带之上。',
      );
      const face = await dialPoint(page, 60, 15);
      await page.mouse.move(face.x, face.y);
      await expect(page.locator('#tip')).toBeHidden();

      await page.mouse.move(wedge.x, wedge.y);
      await expect(page.locator('#tip')).toBeVisible();
      await page.mouse.move(2, 2);
      await expect(page.locator('#tip')).toBeHidden();
    });

    test('the tooltip sits right of and below the pointer, and opens to the left near the right edge', async ({ page }) => {
      await open(page);
      const stage = (await page.locator('#stage').boundingBox())!;
      const tip = page.locator('#tip');

      const left = await dialPoint(page, 196, 18);
      await page.mouse.move(left.x, left.y);
      let box = (await tip.boundingBox())!;
      expect(box.x - stage.x).toBeCloseTo(left.x - stage.x + 14, 0);
      expect(box.y - stage.y).toBeCloseTo(left.y - stage.y + 12, 0);

      const right = await dialPoint(page, 300, 6);
      await page.mouse.move(right.x, right.y);
      box = (await tip.boundingBox())!;
      expect(right.x - stage.x + 14 + box.width).toBeGreaterThan(stage.width - 8);
      expect(box.x + box.width).toBeCloseTo(right.x - 12, 0);
      expect(box.y - stage.y).toBeCloseTo(right.y - stage.y + 12, 0);
    });
  });

  test.describe('demo playback', () => {
    test('reads the clock time and the event it passes', async ({ page }) => {
      await open(page);
      const bPlay = page.locator('#bPlay');
      await bPlay.click();
      await expect(bPlay).toHaveText('❚❚ 暂停');
      await expect(bPlay).toHaveClass(/\bon\b/);
      await expect(page.locator('#sweep')).toHaveAttribute('visibility', 'visible');

      await page.clock.runFor(14_200);
      const text = await runUntil(page, (t) => t.startsWith('21:30'));
      expect(text).toBe('21:30 · 植物登陆（约4.7亿年前）');
      await expect(page.locator('#readout b')).toHaveText('21:30');
      // The hand points at the hour it reads.
      const [x2, y2] = await page
        .locator('#sweep line')
        .evaluate((l) => [Number(l.getAttribute('x2')), Number(l.getAttribute('y2'))]);
      const h = (Math.atan2(x2 - 560, 560 - y2) / Math.PI) * 12 + 24;
      expect(h).toBeGreaterThanOrEqual(21.5);
      expect(h).toBeLessThan(21.52);
    });

    test('a dot halo lights half a second ahead of the hand and fades 900 ms later', async ({ page }) => {
      await open(page);
      const halo = page.locator('#halo0');
      await page.locator('#bPlay').click();
      for (let i = 0; ; i++) {
        const [text, opacity] = [await readout(page), await halo.getAttribute('opacity')];
        if ((text ?? '') >= '00:45') break;
        expect(opacity, `at ${text}`).toBe('0');
        expect(i).toBeLessThan(100);
        await page.clock.runFor(16);
      }
      await expect(halo).toHaveAttribute('opacity', '0.9');
      await expect(page.locator('#halo1')).toHaveAttribute('opacity', '0');
      await page.clock.runFor(880);
      await expect(halo).toHaveAttribute('opacity', '0.9');
      await page.clock.runFor(40);
      await expect(halo).toHaveAttribute('opacity', '0');
    });

    test('stopping at 10 h and starting again replays from 00:00 and flashes every dot again', async ({ page }) => {
      await open(page);
      const bPlay = page.locator('#bPlay');
      await bPlay.click();
      await page.clock.runFor(6_600);
      await runUntil(page, (t) => t.startsWith('10:'));
      await bPlay.click();
      await expect(bPlay).toHaveText('▶ 演示播放');
      await expect(bPlay).not.toHaveClass(/\bon\b/);
      await expect(page.locator('#readout')).toHaveText('');
      await expect(page.locator('#sweep')).toHaveAttribute('visibility', 'hidden');
      await page.clock.runFor(2000);

      // Count every time a halo is lit from here on.
      await page.evaluate(() => {
        const lit: Record<string, number> = {};
        (window as unknown as { lit: typeof lit }).lit = lit;
        new MutationObserver((records) => {
          for (const r of records) {
            const el = r.target as Element;
            if (el.getAttribute('opacity') === '0.9') lit[el.id] = (lit[el.id] ?? 0) + 1;
          }
        }).observe(document.getElementById('clock')!, { subtree: true, attributeFilter: ['opacity'] });
      });
      await bPlay.click();
      await page.clock.runFor(16);
      await expect(page.locator('#readout')).toHaveText('00:00');
      await expect(page.locator('#sweep line')).toHaveAttribute('x2', '560');
      await expect(page.locator('#sweep line')).toHaveAttribute('y2', '250');

      await page.clock.runFor(16_500);
      await expect(bPlay).toHaveText('↺ 重播演示');
      await expect(bPlay).not.toHaveClass(/\bon\b/);
      await expect(page.locator('#readout')).toHaveText('24:00 · 一昼夜走完 46 亿年——人类出现在最后一分钟');
      await expect(page.locator('#readout b')).toHaveText('24:00');
      await expect(page.locator('#sweep')).toHaveAttribute('visibility', 'hidden');
      const lit = await page.evaluate(() => (window as unknown as { lit: Record<string, number> }).lit);
      expect(lit).toEqual(Object.fromEntries(DOTTED_EVENTS.map((i) => [`halo${i}`, 1])));

      await bPlay.click();
      await expect(bPlay).toHaveText('❚❚ 暂停');
      await page.clock.runFor(16);
      await expect(page.locator('#readout')).toHaveText('00:00');
    });

    test('a full sweep takes 16 seconds', async ({ page }) => {
      await open(page);
      await page.locator('#bPlay').click();
      await page.clock.runFor(15_900);
      await expect(page.locator('#bPlay')).toHaveText('❚❚ 暂停');
      await page.clock.runFor(200);
      await expect(page.locator('#bPlay')).toHaveText('↺ 重播演示');
    });
  });

  test.describe('full screen', () => {
    test('takes the wrapper full screen and back', async ({ page }) => {
      await open(page);
      const bFs = page.locator('#bFs');
      await bFs.click();
      await expect.poll(() => page.evaluate(() => document.fullscreenElement?.id)).toBe('wrap');
      await expect(bFs).toHaveText('退出全屏');
      await expect(page.locator('#wrap')).toHaveCSS('background-color', 'rgb(255, 255, 255)');
      await bFs.click();
      await expect.poll(() => page.evaluate(() => document.fullscreenElement)).toBeNull();
      await expect(bFs).toHaveText('全屏');
    });

    test('falls back to a fixed overlay where full screen is refused; Escape leaves it', async ({ page }) => {
      await page.addInitScript(() => {
        Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
      });
      await open(page);
      const bFs = page.locator('#bFs');
      const wrap = page.locator('#wrap');
      await bFs.click();
      await expect(wrap).toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('退出全屏');
      await expect(wrap).toHaveCSS('position', 'fixed');
      await bFs.click();
      await expect(wrap).not.toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('全屏');
      await bFs.click();
      await page.keyboard.press('Escape');
      await expect(wrap).not.toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('全屏');
    });
  });
});
