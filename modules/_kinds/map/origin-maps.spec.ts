import type { Page } from '@playwright/test';
import { test, expect } from '../../../tests/browser/fixtures';

// Globals of the map document's script, read inside page.evaluate.
declare const k: number, tx: number, ty: number, fxT: number, fxOn: boolean, comets: boolean, fxLast: number, rippleT0: number;
declare const fxMap: { s: number; ox: number; oy: number };
declare const fxCtx: CanvasRenderingContext2D;
declare const GEO: { prov: unknown[][] };
declare const DEST: { x: number; y: number };
declare const ORIGINS: unknown[][];
declare const LINES: { p: SVGPathElement; L: number; x1: number; y1: number; delay: number }[];

const SCHOOL = '/animations/materials-origin-map/index.html';
const MSE = '/animations/mse-origin-map/index.html';

// Client point of a map point (x, y) under the current view.
async function clientPoint(page: Page, x: number, y: number) {
  return page.evaluate(([px, py]) => {
    const m = (document.getElementById('vp') as unknown as SVGGraphicsElement).getScreenCTM()!;
    const p = new DOMPoint(px, py).matrixTransform(m);
    return { x: p.x, y: p.y };
  }, [x, y]);
}

// Map point under a client point.
async function mapPoint(page: Page, x: number, y: number) {
  return page.evaluate(([cx, cy]) => {
    const m = (document.getElementById('vp') as unknown as SVGGraphicsElement).getScreenCTM()!.inverse();
    const p = new DOMPoint(cx, cy).matrixTransform(m);
    return { x: p.x, y: p.y };
  }, [x, y]);
}

async function view(page: Page) {
  return page.evaluate(() => ({ k, tx, ty }));
}

// Fires a pointer move on an element's centre, as the pointer would when it lies over it.
async function hover(page: Page, selector: string) {
  const target = page.locator(selector).first();
  const box = (await target.boundingBox())!;
  await target.dispatchEvent('pointermove', { clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 });
  return page.locator('#tip');
}

async function provIndex(page: Page, name: string) {
  return page.evaluate((n) => GEO.prov.findIndex((p: unknown[]) => p[0] === n), name);
}

test.describe('cards and readouts', () => {
  for (const c of [
    { doc: SCHOOL, cards: ['176', '156', '23', '4298'], far: '集贤县(黑龙江省)', cq: '重庆市 · 6 人覆盖 5 个生源区县', total: 176 },
    { doc: MSE, cards: ['88', '83', '16', '3566'], far: '涟水县(江苏省)', cq: '重庆市 · 4 人覆盖 3 个生源区县', total: 88 },
  ]) {
    test(`${c.doc}: cards, region, destination readouts`, async ({ page }) => {
      await page.goto(c.doc);
      for (const [i, id] of ['cTotal', 'cCounties', 'cProv', 'cFar'].entries()) await expect(page.locator('#' + id)).toHaveText(c.cards[i]);
      await expect(page.locator('#cFarName')).toHaveText('最远直线距离 · ' + c.far);
      await expect(page.locator('.card').nth(3).locator('b')).toHaveText('≈' + c.cards[3] + 'km');

      const cq = await provIndex(page, '重庆市');
      await expect(await hover(page, `path.prov[data-pi="${cq}"]`)).toHaveText(c.cq);
      const bj = await provIndex(page, '北京市');
      await expect(await hover(page, `path.prov[data-pi="${bj}"]`)).toHaveText('北京市2026 级暂无生源');

      // 洛浦县 lies under the destination dot: the real pointer reaches the destination first.
      const dest = await page.evaluate(() => DEST);
      const p = await clientPoint(page, dest.x + 3, dest.y);
      await page.mouse.move(p.x, p.y);
      await expect(page.locator('#tip b')).toHaveText('和田县 · 目的地');
      await expect(page.locator('#tip')).toHaveText(`和田县 · 目的地和田地区 · 新疆维吾尔自治区——${c.total} 名新生汇聚于此`);
      await page.mouse.move(5, 5);
      await expect(page.locator('#tip')).toBeHidden();
    });
  }

  test('origin dots and regions of the whole school; the tooltip flips at the stage edge', async ({ page }) => {
    await page.goto(SCHOOL);
    const henan = await provIndex(page, '河南省');
    await expect(await hover(page, `path.prov[data-pi="${henan}"]`)).toHaveText('河南省 · 22 人覆盖 18 个生源区县');
    const urban = await page.evaluate(() => ORIGINS.findIndex((r: unknown[]) => r[0] === '郑州市区'));
    await expect(await hover(page, `circle.od[data-oi="${urban}"]`)).toHaveText('郑州市区 · 生源 1 人河南省 · 河南省');
    await expect(await hover(page, 'circle.od[data-oi="0"]')).toHaveText('礼县 · 生源 3 人陇南市 · 甘肃省');

    // The easternmost dot lies close to the stage's right edge: the tooltip goes left of the pointer.
    const east = await page.evaluate(() => ORIGINS.findIndex((r: unknown[]) => r[0] === '集贤县'));
    const dot = (await page.locator(`circle.od[data-oi="${east}"]`).boundingBox())!;
    const stage = (await page.locator('#stage').boundingBox())!;
    const x = stage.x + stage.width - 20;
    await page.locator(`circle.od[data-oi="${east}"]`).dispatchEvent('pointermove', { clientX: x, clientY: dot.y });
    const tip = (await page.locator('#tip').boundingBox())!;
    expect(tip.x + tip.width).toBeLessThanOrEqual(x - 11);
  });
});

test.describe('view', () => {
  test('a drag at k = 1 moves nothing; wheel zoom keeps the destination under the cursor', async ({ page }) => {
    await page.goto(SCHOOL);
    const dest = await page.evaluate(() => DEST);
    const p = await clientPoint(page, dest.x, dest.y);
    await page.mouse.move(p.x + 200, p.y + 50);
    await page.mouse.down();
    await page.mouse.move(p.x + 320, p.y + 140, { steps: 4 });
    await page.mouse.up();
    expect(await view(page)).toEqual({ k: 1, tx: 0, ty: 0 });

    // Pointer events carry whole pixels: put the cursor on one, over the destination dot.
    const cursor = { x: Math.round(p.x), y: Math.round(p.y) };
    const under = await mapPoint(page, cursor.x, cursor.y);
    expect(Math.hypot(under.x - dest.x, under.y - dest.y)).toBeLessThan(1);
    await page.mouse.move(cursor.x, cursor.y);
    for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);
    await expect.poll(async () => (await view(page)).k).toBeCloseTo(1.0018 ** 300, 3);
    const after = await clientPoint(page, under.x, under.y);
    expect(after.x).toBeCloseTo(cursor.x, 1);
    expect(after.y).toBeCloseTo(cursor.y, 1);

    // Zoomed in, a drag pans by the distance moved.
    const before = await view(page);
    await page.mouse.down();
    await page.mouse.move(cursor.x + 60, cursor.y + 30, { steps: 3 });
    await page.mouse.up();
    const moved = await clientPoint(page, under.x, under.y);
    expect(moved.x - cursor.x).toBeCloseTo(60, 1);
    expect(moved.y - cursor.y).toBeCloseTo(30, 1);
    expect((await view(page)).k).toBe(before.k);
  });

  test('zoom stops at 1 and 9 with the map flush; double-click eases back to the full view', async ({ page }) => {
    await page.goto(SCHOOL);
    const box = (await page.locator('#geo').boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.8, box.y + box.height * 0.7);
    // 1.0018^1400 ≈ 12: past the limit.
    await page.mouse.wheel(0, -700);
    await page.mouse.wheel(0, -700);
    await expect.poll(async () => (await view(page)).k).toBe(9);
    const v = await view(page);
    expect(v.tx).toBeLessThanOrEqual(0);
    expect(v.tx).toBeGreaterThanOrEqual(1016 * (1 - 9));
    expect(v.ty).toBeGreaterThanOrEqual(800 * (1 - 9));
    await page.mouse.wheel(0, 2000);
    await expect.poll(() => view(page)).toEqual({ k: 1, tx: 0, ty: 0 });

    await page.mouse.wheel(0, -400);
    await expect.poll(async () => (await view(page)).k).toBeGreaterThan(1);
    await page.mouse.dblclick(box.x + 300, box.y + 300);
    expect(await view(page)).toEqual({ k: 1, tx: 0, ty: 0 });
    const vp = page.locator('#vp');
    expect(await vp.evaluate((g) => (g as SVGGElement).style.transition)).toBe('transform 0.25s');
    await expect.poll(() => vp.evaluate((g) => getComputedStyle(g).transform)).toBe('matrix(1, 0, 0, 1, 0, 0)');
  });
});

test.describe('markers under zoom', () => {
  test('destination dot, its centre and its label answer the pointer at k = 1 and 9; markers keep their size', async ({ page }) => {
    await page.goto(SCHOOL);
    const dest = await page.evaluate(() => DEST);
    const sizes = async () => ({
      dot: (await page.locator('.dd').boundingBox())!.width,
      origin: (await page.locator('.od').first().boundingBox())!.width,
      label: (await page.locator('.dstlabel').boundingBox())!.height,
    });
    const at1 = await sizes();
    const spots = async () => {
      const c = await clientPoint(page, dest.x, dest.y);
      const lb = (await page.locator('.dstlabel').boundingBox())!;
      return [
        { x: Math.round(c.x), y: Math.round(c.y) },
        { x: Math.round(lb.x + lb.width / 2), y: Math.round(lb.y + lb.height / 2) },
      ];
    };
    for (const zoom of [1, 9]) {
      if (zoom > 1) {
        const c = await clientPoint(page, dest.x, dest.y);
        await page.mouse.move(Math.round(c.x), Math.round(c.y));
        await page.mouse.wheel(0, -700);
        await page.mouse.wheel(0, -700);
        await expect.poll(async () => (await view(page)).k).toBe(9);
      }
      for (const p of await spots()) {
        await page.mouse.move(5, 5);
        await expect(page.locator('#tip')).toBeHidden();
        await page.mouse.move(p.x, p.y);
        await expect(page.locator('#tip b'), `k = ${zoom} at ${p.x},${p.y}`).toHaveText('和田县 · 目的地');
      }
    }
    const at9 = await sizes();
    for (const key of ['dot', 'origin', 'label'] as const) expect(Math.abs(at9[key] - at1[key]), key).toBeLessThan(0.1 * at1[key]);
  });
});

// Canvas pixels with any opacity.
function canvasInk(page: Page) {
  return page.evaluate(() => {
    const fx = document.getElementById('fx') as HTMLCanvasElement;
    const px = fx.getContext('2d')!.getImageData(0, 0, fx.width, fx.height).data;
    let n = 0;
    for (let i = 3; i < px.length; i += 4) if (px[i]) n++;
    return n;
  });
}

// The canvas along the ray to the right of origin dot i, as far as its rings reach: opacity
// (0–255) per canvas pixel from its centre, the dot's radius in canvas pixels and in marker units,
// and the most opaque pixel with its colour.
function rayFromDot(page: Page, i: number) {
  return page.evaluate((oi) => {
    const fx = document.getElementById('fx') as HTMLCanvasElement;
    const dot = document.querySelector(`circle.od[data-oi="${oi}"]`)!.getBoundingClientRect();
    const cb = fx.getBoundingClientRect();
    const ratio = fx.width / cb.width;
    const cx = Math.round((dot.x + dot.width / 2 - cb.left) * ratio);
    const cy = Math.round((dot.y + dot.height / 2 - cb.top) * ratio);
    const dotR = (dot.width / 2) * ratio;
    const reach = Math.ceil(dotR * 2.9 + 4);
    const px = fx.getContext('2d')!.getImageData(cx, cy, reach, 1).data;
    const alpha = Array.from({ length: reach }, (_, x) => px[4 * x + 3]);
    const peak = alpha.indexOf(Math.max(...alpha));
    const r = +document.querySelector(`circle.od[data-oi="${oi}"]`)!.getAttribute('r')!;
    return { alpha, peak, dotR, r, rgb: [...px.slice(4 * peak, 4 * peak + 3)] };
  }, i);
}

// Middle of the inked run around the most opaque pixel of a ray (pixel centres at i + 0.5, weighted
// by opacity), and that pixel.
function strokeMiddle(alpha: number[]) {
  const peak = alpha.indexOf(Math.max(...alpha));
  let [a, b] = [peak, peak];
  while (alpha[a - 1] > 0) a--;
  while (alpha[b + 1] > 0) b++;
  let sum = 0;
  let moment = 0;
  for (let i = a; i <= b; i++) {
    sum += alpha[i];
    moment += alpha[i] * (i + 0.5);
  }
  return [moment / sum, peak];
}

// Opens the school map with time paused: frames run only when the test moves the clock on.
async function openPaused(page: Page) {
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(SCHOOL);
}

async function runTo(page: Page, seconds: number) {
  const now = await page.evaluate(() => performance.now() - rippleT0);
  await page.clock.runFor(Math.round(seconds * 1000 - now));
}

test.describe('ripples', () => {
  // Two canvas pixels per CSS pixel resolve the rings' radii finely enough.
  test.use({ deviceScaleFactor: 2 });
  test('rings grow and fade around the dots at the set moments, in the ring colour, never over a dot', async ({ page }) => {
    await openPaused(page);
    // A dot that starts its rings at once (i % 9 = 0), farthest from every other dot.
    const lone = await page.evaluate(() => {
      const gap = (i: number) => Math.min(...ORIGINS.filter((_, j) => j !== i).map((o) => Math.hypot(+o[4] - +ORIGINS[i][4], +o[5] - +ORIGINS[i][5])));
      let best = 0;
      for (let i = 9; i < ORIGINS.length; i += 9) if (gap(i) > gap(best)) best = i;
      return best;
    });
    // The dot starts its first ring at once, its second 1.3 s later; a cycle lasts 2.6 s, of which
    // a ring shows for the first 75 %: (seconds after load, nearest ring's scale, its opacity).
    // At 2.2 s the first ring rests unseen and the second is 0.9 s under way.
    for (const [t, scale, opacity] of [
      [0.3, 1.459, 0.379],
      [0.65, 1.928, 0.256],
      [1.2, 2.519, 0.1],
      [2.2, 2.221, 0.179],
      [2.6 + 0.65, 1.928, 0.256],
    ]) {
      await runTo(page, t);
      const ray = await rayFromDot(page, lone);
      const label = `t = ${t} s`;
      expect(Math.abs(strokeMiddle(ray.alpha)[0] - ray.dotR * scale), label).toBeLessThanOrEqual(1);
      expect(Math.abs(ray.alpha[ray.peak] / 255 - opacity), label).toBeLessThan(0.03 + 0.1 * opacity);
      // The stroke (1.1 marker units) grows with the ring: the ink across it adds up to its width.
      const width = (1.1 * scale * ray.dotR) / ray.r;
      let [a, b] = [ray.peak, ray.peak];
      while (ray.alpha[a - 1] > 0) a--;
      while (ray.alpha[b + 1] > 0) b++;
      const across = ray.alpha.slice(a, b + 1).reduce((sum, v) => sum + v, 0) / (255 * opacity);
      expect(Math.abs(across - width), label).toBeLessThan(0.2 * width + 0.4);
      for (const [n, c] of ray.rgb.entries()) expect(Math.abs(c - [6, 182, 212][n]), label).toBeLessThan(10);
      // Nothing inside the dot, nothing between the ring and the largest ring's reach.
      expect(ray.alpha.slice(0, Math.floor(ray.dotR)).every((a) => a === 0), label).toBe(true);
      expect(ray.alpha.slice(Math.ceil(ray.peak + 2 * scale)).every((a) => a === 0), label).toBe(true);
    }

    // Over a whole cycle no dot's centre, the destination's centre or its label's middle gets ink.
    const centres = await page.evaluate(() => {
      const cb = document.getElementById('fx')!.getBoundingClientRect();
      return [...document.querySelectorAll('circle.od, circle.dd, text.dstlabel')].map((e) => {
        const b = e.getBoundingClientRect();
        return [b.x + b.width / 2 - cb.left, b.y + b.height / 2 - cb.top];
      });
    });
    for (let step = 0; step < 13; step++) {
      await page.clock.runFor(200);
      const inked = await page.evaluate((pts) => {
        const fx = document.getElementById('fx') as HTMLCanvasElement;
        const ratio = fx.width / fx.getBoundingClientRect().width;
        const px = fx.getContext('2d')!.getImageData(0, 0, fx.width, fx.height).data;
        return pts.filter(([x, y]) => px[4 * (Math.round(y * ratio) * fx.width + Math.round(x * ratio)) + 3] > 0).length;
      }, centres);
      expect(inked, `step ${step}`).toBe(0);
    }
  });

  test('the rings alone are drawn at every other frame; comets and a pan at every frame', async ({ page }) => {
    await openPaused(page);
    // Every drawn frame clears the canvas once.
    await page.evaluate(() => {
      const w = window as unknown as { draws_: number };
      w.draws_ = 0;
      const clear = fxCtx.clearRect.bind(fxCtx);
      fxCtx.clearRect = (...a: [number, number, number, number]) => {
        w.draws_++;
        clear(...a);
      };
    });
    const draws = () => page.evaluate(() => (window as unknown as { draws_: number }).draws_);
    // Drawn frames over 40 animation frames of 16 ms.
    const over40 = async (step: () => Promise<void> = async () => {}) => {
      const a = await draws();
      for (let i = 0; i < 40; i++) {
        await step();
        await page.clock.runFor(16);
      }
      return (await draws()) - a;
    };
    await runTo(page, 0.5);
    expect(await over40()).toBe(20);
    // Panning: the rings follow the dots at every frame.
    const box = (await page.locator('#geo').boundingBox())!;
    let x = box.x + box.width / 2;
    await page.mouse.move(x, box.y + box.height / 2);
    await page.mouse.down();
    expect(await over40(() => page.mouse.move((x += 2), box.y + box.height / 2))).toBeGreaterThanOrEqual(39);
    await page.mouse.up();
    await page.click('#bPlay');
    await page.clock.runFor(16);
    expect(await over40()).toBe(40);
  });

  test('a frame told it is off screen keeps its picture and its clocks until shown again', async ({ page }) => {
    await openPaused(page);
    await page.click('#bPlay');
    await runTo(page, 0.5);
    const tell = (on: boolean) => page.evaluate((shown) => window.postMessage({ type: 'lf-frame-shown', on: shown }, '*'), on);
    const picture = () => page.evaluate(() => (document.getElementById('fx') as HTMLCanvasElement).toDataURL());
    const clocks = () => page.evaluate(() => ({ ripples: performance.now() - rippleT0, comets: fxT }));
    await tell(false);
    await page.clock.runFor(50);
    const [held, before] = [await picture(), await clocks()];
    await page.clock.runFor(3000);
    expect(await picture()).toBe(held);
    await tell(true);
    await page.clock.runFor(100);
    const after = await clocks();
    // Held from 0.5 s for 3 s, shown again for 0.1 s: the ripples stand at 0.6 s.
    expect(before.ripples).toBeGreaterThan(500);
    expect(after.ripples).toBeGreaterThan(before.ripples);
    expect(after.ripples).toBeLessThan(700);
    expect((after.comets - before.comets + 1) % 1).toBeLessThan(0.21 * 0.2);
    expect(await picture()).not.toBe(held);
  });

  test('the destination pulses in the accent colour from half its size, under its dot', async ({ page }) => {
    await openPaused(page);
    // (seconds after load, pulse's scale of the 10-unit ring, opacity); the second pulse starts at 1.4 s.
    for (const [t, scale, opacity] of [
      [0.5, 1.232, 0.4],
      [1.0, 1.822, 0.198],
      [1.4 + 0.5, 1.232, 0.4],
    ]) {
      await runTo(page, t);
      // Straight down from the destination's centre, clear of the label above it.
      const ray = await page.evaluate(() => {
        const fx = document.getElementById('fx') as HTMLCanvasElement;
        const dot = document.querySelector('circle.dd')!.getBoundingClientRect();
        const cb = fx.getBoundingClientRect();
        const ratio = fx.width / cb.width;
        const cx = Math.round((dot.x + dot.width / 2 - cb.left) * ratio);
        const cy = Math.round((dot.y + dot.height / 2 - cb.top) * ratio);
        const px = fx.getContext('2d')!.getImageData(cx, cy, 1, 80).data;
        // Pixels of the accent colour (red over blue: no origin ring), by their opacity.
        const alpha = Array.from({ length: 80 }, (_, y) => (px[4 * y] > px[4 * y + 2] ? px[4 * y + 3] : 0));
        return { alpha, unit: ((dot.width / 2) * ratio) / 7, centre: px[3] };
      });
      const [mid, peak] = strokeMiddle(ray.alpha);
      const label = `t = ${t} s`;
      expect(Math.abs(mid - 10 * scale * ray.unit), label).toBeLessThanOrEqual(1);
      expect(Math.abs(ray.alpha[peak] / 255 - opacity), label).toBeLessThan(0.03 + 0.1 * opacity);
      expect(ray.centre, label).toBe(0);
    }
  });
});

test.describe('motion', () => {
  test('play draws the lines in; a second play restarts the draw-in but not the comets', async ({ page }) => {
    // Count animation-frame callbacks per frame: a second comet loop would show as two.
    await page.addInitScript(() => {
      const raf = window.requestAnimationFrame.bind(window);
      const perFrame = new Map<number, number>();
      (window as unknown as { perFrame: Map<number, number> }).perFrame = perFrame;
      window.requestAnimationFrame = (cb) => raf((ts) => {
        perFrame.set(ts, (perFrame.get(ts) ?? 0) + 1);
        cb(ts);
      });
    });
    await page.goto(SCHOOL);
    await expect(page.locator('#wrap')).not.toHaveClass(/static/);
    // Not yet played: every line is undrawn and no comet runs (the ripples do).
    expect(await page.evaluate(() => LINES.every((l) => Math.abs(parseFloat(l.p.style.strokeDashoffset) - l.L) < 1e-3))).toBe(true);
    expect(await page.evaluate(() => [fxOn, comets])).toEqual([true, false]);

    await page.click('#bPlay');
    await expect(page.locator('#bPlay')).toHaveText('↺ 重播飞线');
    await expect(page.locator('#bPlay')).toHaveClass(/on/);
    const offset0 = () => page.evaluate(() => parseFloat(getComputedStyle(LINES[0].p).strokeDashoffset) / LINES[0].L);
    await expect.poll(offset0, { timeout: 20_000 }).toBe(0);

    const clock = () => page.evaluate(() => ({ t: fxT, last: fxLast }));
    await expect.poll(async () => (await clock()).last).toBeGreaterThan(0);
    const c1 = await clock();
    await page.click('#bPlay');
    expect(await offset0()).toBeGreaterThan(0.9);
    await expect.poll(async () => (await clock()).last - c1.last).toBeGreaterThan(300);
    const c2 = await clock();
    // The comet clock runs on from where it was, 0.21 laps per second.
    const expected = (c1.t + ((c2.last - c1.last) / 1000) * 0.21) % 1;
    expect(Math.abs(c2.t - expected)).toBeLessThan(1e-6);
    const counts = await page.evaluate(() => [...(window as unknown as { perFrame: Map<number, number> }).perFrame.values()]);
    expect(Math.max(...counts)).toBe(1);
    const delays = await page.evaluate(() => LINES.map((l) => l.delay));
    expect(Math.max(...delays)).toBeCloseTo(2.565, 2);
  });

  test('reduced motion shows the drawn picture until play', async ({ page }) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto(MSE);
    await expect(page.locator('#wrap')).toHaveClass(/static/);
    await expect(page.locator('#wrap')).not.toHaveClass(/export/);
    expect(await page.evaluate(() => LINES.every((l: { p: SVGPathElement }) => l.p.style.strokeDashoffset === '0'))).toBe(true);
    // No frame loop, nothing on the canvas.
    await page.waitForTimeout(500);
    expect(await page.evaluate(() => fxOn)).toBe(false);
    expect(await canvasInk(page)).toBe(0);
    await page.click('#bPlay');
    await expect(page.locator('#wrap')).not.toHaveClass(/static/);
    expect(await page.evaluate(() => fxOn)).toBe(true);
    await expect.poll(() => canvasInk(page)).toBeGreaterThan(0);
  });

  test('export mode: static picture without the play button', async ({ page }) => {
    await page.goto(SCHOOL + '?export');
    await expect(page.locator('#wrap')).toHaveClass(/static/);
    await expect(page.locator('#wrap')).toHaveClass(/export/);
    await expect(page.locator('#bPlay')).toBeHidden();
    await expect(page.locator('#bFs')).toBeVisible();
    await page.waitForTimeout(500);
    expect(await page.evaluate(() => fxOn)).toBe(false);
    expect(await canvasInk(page)).toBe(0);
  });
});

test.describe('full screen and comets', () => {
  // Canvas pixel of a map point by the comet mapping, against where the SVG draws it.
  async function cometError(page: Page) {
    return page.evaluate(() => {
      const canvas = document.getElementById('fx')!.getBoundingClientRect();
      const r = window.devicePixelRatio || 1;
      const m = (document.getElementById('vp') as unknown as SVGGraphicsElement).getScreenCTM()!;
      let worst = 0;
      for (const [x, y] of [[DEST.x, DEST.y], [LINES[0].x1, LINES[0].y1], [LINES[40].x1, LINES[40].y1]]) {
        const cx = fxMap.s * (tx + k * x) + fxMap.ox;
        const cy = fxMap.s * (ty + k * y) + fxMap.oy;
        const p = new DOMPoint(x, y).matrixTransform(m);
        worst = Math.max(worst, Math.hypot(cx - (p.x - canvas.left) * r, cy - (p.y - canvas.top) * r));
      }
      return worst;
    });
  }

  test('comet heads meet the line ends in full screen and after leaving it', async ({ page }) => {
    await page.goto(SCHOOL);
    await page.click('#bPlay');
    expect(await cometError(page)).toBeLessThan(0.5);
    await page.click('#bFs');
    await expect(page.locator('#bFs')).toHaveText('退出全屏');
    await expect.poll(() => page.evaluate(() => !!document.fullscreenElement)).toBe(true);
    await expect.poll(() => cometError(page)).toBeLessThan(0.5);
    const box = (await page.locator('#geo').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, -250);
    await expect.poll(() => cometError(page)).toBeLessThan(0.5);
    await page.click('#bFs');
    await expect(page.locator('#bFs')).toHaveText('全屏');
    await expect.poll(() => cometError(page)).toBeLessThan(0.5);
    // Back in the page the map sits centred in the stage again, and the comet offset follows it.
    const offset = await page.evaluate(() => {
      const r = window.devicePixelRatio || 1;
      const left = document.getElementById('geo')!.getBoundingClientRect().left - document.getElementById('fx')!.getBoundingClientRect().left;
      return { ox: fxMap.ox, expected: left * r };
    });
    expect(offset.ox).toBeCloseTo(offset.expected, 1);
  });

  test('a refused full-screen request falls back to the fixed overlay; Escape leaves it', async ({ page }) => {
    await page.addInitScript(() => {
      Element.prototype.requestFullscreen = () => Promise.reject(new Error('refused'));
    });
    await page.goto(MSE);
    await page.click('#bFs');
    await expect(page.locator('#wrap')).toHaveClass(/fixed/);
    await expect(page.locator('#bFs')).toHaveText('退出全屏');
    const vpSize = page.viewportSize()!;
    const wrap = (await page.locator('#wrap').boundingBox())!;
    expect([wrap.x, wrap.y, wrap.width, wrap.height]).toEqual([0, 0, vpSize.width, vpSize.height]);
    expect(await cometError(page)).toBeLessThan(0.5);
    await page.keyboard.press('Escape');
    await expect(page.locator('#wrap')).not.toHaveClass(/fixed/);
    await expect(page.locator('#bFs')).toHaveText('全屏');
    await page.click('#bFs');
    await page.click('#bFs');
    await expect(page.locator('#wrap')).not.toHaveClass(/fixed/);
  });
});
