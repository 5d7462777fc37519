import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';

const DOC = '/animations/materials-tetrahedron/index.html';

// An independent statement of the drawing's geometry: rotate (yaw, then pitch) and project.
const P = [[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]];
const EDGES = [[0, 1], [0, 2], [0, 3], [1, 2], [1, 3], [2, 3]];
// The default pose (pitch, yaw), also the one 重置视角 returns to.
const PITCH0 = 0.2;
const YAW0 = 0.35;

function rotated(rx: number, ry: number) {
  return P.map(([x, y, z]) => {
    const x1 = x * Math.cos(ry) + z * Math.sin(ry);
    const z1 = -x * Math.sin(ry) + z * Math.cos(ry);
    return [x1, y * Math.cos(rx) - z1 * Math.sin(rx), y * Math.sin(rx) + z1 * Math.cos(rx)];
  });
}

function projected(rx: number, ry: number) {
  return rotated(rx, ry).map(([x, y, z]) => {
    const k = 8 / (8 - z);
    return [250 + x * k * 112, 214 - y * k * 112];
  });
}

// The edge a–b lies on the two faces opposite the other two vertices; both faces turn away
// exactly when both of those vertices are nearer the viewer than the centre.
function hiddenEdges(rx: number, ry: number) {
  const r = rotated(rx, ry);
  return EDGES.flatMap(([a, b], i) => {
    const others = [0, 1, 2, 3].filter((v) => v !== a && v !== b);
    return others.every((v) => r[v][2] > 0) ? [i] : [];
  });
}

async function open(page: Page, query = '') {
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(DOC + query);
}

async function nodePositions(page: Page) {
  return page.locator('.node').evaluateAll((els) =>
    els.map((el) => {
      const m = /translate\(([-\d.]+),([-\d.]+)\)/.exec(el.getAttribute('transform') ?? '');
      return m ? [Number(m[1]), Number(m[2])] : [NaN, NaN];
    }),
  );
}

async function expectView(page: Page, rx: number, ry: number) {
  const got = await nodePositions(page);
  const want = projected(rx, ry);
  got.forEach(([x, y], i) => {
    expect(x, `vertex ${i} x`).toBeCloseTo(want[i][0], 1);
    expect(y, `vertex ${i} y`).toBeCloseTo(want[i][1], 1);
  });
}

// Screen point of a spot given in drawing (view box) coordinates.
async function screenPoint(page: Page, x: number, y: number) {
  return page.locator('#tet').evaluate((svg: SVGSVGElement, [vx, vy]) => {
    const p = new DOMPoint(vx, vy).matrixTransform(svg.getScreenCTM()!);
    return { x: p.x, y: p.y };
  }, [x, y]);
}

async function edgeMidpoint(page: Page, i: number) {
  const [x1, y1, x2, y2] = await page
    .locator('.hit')
    .nth(i)
    .evaluate((l) => ['x1', 'y1', 'x2', 'y2'].map((a) => Number(l.getAttribute(a))));
  return screenPoint(page, (x1 + x2) / 2, (y1 + y2) / 2);
}

async function drag(page: Page, from: { x: number; y: number }, dx: number, dy: number, steps = 1) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps });
  await page.mouse.up();
  await page.clock.runFor(16);
}

test.describe('materials tetrahedron', () => {
  test.describe('initial view from the URL', () => {
    const cases: [string, number, number][] = [
      ['?auto=0', PITCH0, YAW0],
      ['?rx=abc&ry=1', PITCH0, 1],
      ['?rx=-0.3&ry=2&auto=0', -0.3, 2],
      ['?rx=&ry=Infinity', PITCH0, YAW0],
    ];
    for (const [query, rx, ry] of cases) {
      test(`${query} starts at pitch ${rx}, yaw ${ry}`, async ({ page }) => {
        await open(page, query);
        await expectView(page, rx, ry);
      });
    }
  });

  test('the default pose and 重置视角 show all four vertices apart and a back edge', async ({ page }) => {
    // Distance of vertex v from the triangle of the other three, negative when it lies inside.
    const apart = (pts: number[][], v: number) => {
      const o = pts.filter((_, i) => i !== v);
      const seg = (p: number[], a: number[], b: number[]) => {
        const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
        const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)));
        return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
      };
      const side = (a: number[], b: number[]) => Math.sign((b[0] - a[0]) * (pts[v][1] - a[1]) - (b[1] - a[1]) * (pts[v][0] - a[0]));
      const sides = [side(o[0], o[1]), side(o[1], o[2]), side(o[2], o[0])];
      const d = Math.min(seg(pts[v], o[0], o[1]), seg(pts[v], o[1], o[2]), seg(pts[v], o[2], o[0]));
      return sides.every((x) => x === sides[0]) ? -d : d;
    };
    const check = async () => {
      const pts = await nodePositions(page);
      for (let v = 0; v < 4; v++) expect(apart(pts, v), `vertex ${v}`).toBeGreaterThan(25);
      await expect(page.locator('.edge.hidden')).not.toHaveCount(0);
    };
    await open(page, '?auto=0');
    await check();
    await open(page, '?rx=1&ry=2&auto=0');
    await page.getByRole('button', { name: '重置视角' }).click();
    await page.clock.runFor(3000);
    await expectView(page, PITCH0, YAW0);
    await check();
  });

  test('auto-rotation turns the yaw by 0.0032 a frame unless ?auto=0', async ({ page }) => {
    await open(page);
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await page.clock.runFor(16 * 50);
    const got = await nodePositions(page);
    const frames = Array.from({ length: 100 }, (_, n) => n).find((n) => {
      const want = projected(PITCH0, YAW0 + n * 0.0032);
      return got.every(([x, y], i) => Math.abs(x - want[i][0]) < 0.02 && Math.abs(y - want[i][1]) < 0.02);
    });
    expect(frames).toBeGreaterThan(40);

    await open(page, '?auto=0');
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    await page.clock.runFor(2000);
    await expectView(page, PITCH0, YAW0);
  });

  test('asks for no frame at rest and draws the auto-rotation at every other frame', async ({ page }) => {
    // Animation frames asked for, and frames that moved the drawing.
    await page.addInitScript(() => {
      const w = window as unknown as { asked_: number; drawn_: number };
      w.asked_ = 0;
      w.drawn_ = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => {
        w.asked_++;
        return raf(cb);
      };
      addEventListener('DOMContentLoaded', () =>
        new MutationObserver(() => w.drawn_++).observe(document.querySelector('.node')!, { attributes: true, attributeFilter: ['transform'] }),
      );
    });
    const counts = () => page.evaluate(() => {
      const w = window as unknown as { asked_: number; drawn_: number };
      return [w.asked_, w.drawn_];
    });
    await open(page, '?auto=0');
    await page.clock.runFor(100);
    let [asked] = await counts();
    await page.clock.runFor(2000);
    expect((await counts())[0] - asked).toBe(0);
    // Hovering an edge draws it at once.
    const mid = await edgeMidpoint(page, 0);
    await page.mouse.move(mid.x, mid.y);
    await page.clock.runFor(16);
    await expect(page.locator('.edge').nth(0)).toHaveClass(/hover/);

    await page.locator('#bAuto').click();
    await page.clock.runFor(32);
    const [, drawn] = await counts();
    await page.clock.runFor(16 * 40);
    expect((await counts())[1] - drawn).toBe(20);
    await page.locator('#bAuto').click();
    await page.clock.runFor(100);
    [asked] = await counts();
    await page.clock.runFor(2000);
    expect((await counts())[0] - asked).toBe(0);
  });

  test('"自动旋转" toggles rotation and its on state', async ({ page }) => {
    await open(page, '?auto=0');
    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await page.clock.runFor(16 * 20);
    expect(await nodePositions(page)).not.toEqual(projected(PITCH0, YAW0));
    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    const still = await nodePositions(page);
    await page.clock.runFor(1000);
    expect(await nodePositions(page)).toEqual(still);
  });

  test('does not turn while the presenter holds it off screen; turns on once shown', async ({ page }) => {
    await open(page);
    // The presenter is this document's parent; at the top level the document is its own parent.
    const tell = (on: boolean) => page.evaluate((v) => window.postMessage({ type: 'lf-frame-shown', on: v }, '*'), on);
    await tell(false);
    await page.clock.runFor(100);
    const still = await nodePositions(page);
    await page.clock.runFor(2000);
    expect(await nodePositions(page)).toEqual(still);
    await tell(true);
    await page.clock.runFor(16 * 20);
    expect(await nodePositions(page)).not.toEqual(still);
  });

  test.describe('dragging', () => {
    test('horizontal travel turns the yaw by 0.008 per pixel', async ({ page }) => {
      await open(page, '?auto=0');
      await drag(page, await screenPoint(page, 60, 500), 100, 0, 5);
      await expectView(page, PITCH0, YAW0 + 0.8);
    });

    for (const [dir, dy, pitch] of [['down', 400, 1.57], ['up', -400, -1.57]] as const) {
      test(`pitch stops at ${pitch} when dragged ${dir}`, async ({ page }) => {
        await open(page, '?auto=0');
        const start = await screenPoint(page, 60, dy > 0 ? 40 : 500);
        await drag(page, start, 0, dy, 8);
        await expectView(page, pitch, YAW0);
        await drag(page, start, 0, Math.sign(dy) * 50, 2);
        await expectView(page, pitch, YAW0);
      });
    }

    test('a drag does not switch auto-rotation off; rotation resumes on release', async ({ page }) => {
      await open(page);
      const start = await screenPoint(page, 60, 500);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      const held = await nodePositions(page);
      await page.clock.runFor(500);
      expect(await nodePositions(page)).toEqual(held);
      await page.mouse.up();
      await page.clock.runFor(500);
      expect(await nodePositions(page)).not.toEqual(held);
      await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    });

    test('losing window focus ends a drag', async ({ page }) => {
      await open(page, '?auto=0');
      const start = await screenPoint(page, 60, 500);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await page.mouse.move(start.x + 100, start.y);
      await page.clock.runFor(16);
      await expectView(page, PITCH0, YAW0);
    });
  });

  test.describe('selection', () => {
    for (const [travel, selects] of [[5, true], [8, false]] as const) {
      test(`a ${travel} px press-move-release on an edge ${selects ? 'selects it' : 'only rotates'}`, async ({ page }) => {
        await open(page, '?auto=0');
        const edge = page.locator('.edge').nth(5);
        await drag(page, await edgeMidpoint(page, 5), travel, 0);
        if (selects) {
          await expect(edge).toHaveClass(/\bsel\b/);
          await expect(edge).toHaveCSS('stroke-width', '3.5px');
        } else {
          await expect(page.locator('.edge.sel')).toHaveCount(0);
        }
        await expectView(page, PITCH0, YAW0 + travel * 0.008);
      });
    }

    test('clicking a selected vertex clears its ring; another item takes the selection', async ({ page }) => {
      await open(page, '?auto=0');
      const ring = page.locator('.node').nth(0).locator('.ring');
      const [x, y] = (await nodePositions(page))[0];
      const at = await screenPoint(page, x, y);
      await page.mouse.click(at.x, at.y);
      await page.clock.runFor(16);
      await expect(ring).toHaveAttribute('visibility', 'visible');
      await page.mouse.click(at.x, at.y);
      await page.clock.runFor(16);
      await expect(ring).toHaveAttribute('visibility', 'hidden');

      await page.mouse.click(at.x, at.y);
      const mid = await edgeMidpoint(page, 5);
      await page.mouse.click(mid.x, mid.y);
      await page.clock.runFor(16);
      await expect(ring).toHaveAttribute('visibility', 'hidden');
      await expect(page.locator('.edge').nth(5)).toHaveClass(/\bsel\b/);
    });
  });

  test.describe('edge styles', () => {
    for (const [scheme, quaternary, tertiary, primary] of [
      ['light', 'rgb(201, 194, 184)', 'rgb(154, 147, 138)', 'rgb(43, 38, 32)'],
      ['dark', 'rgb(92, 85, 76)', 'rgb(143, 135, 124)', 'rgb(245, 240, 234)'],
    ] as const) {
      test(`back edges are dashed in the quaternary colour until hovered (${scheme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: scheme });
        await open(page, '?auto=0');
        const hidden = hiddenEdges(PITCH0, YAW0);
        expect(hidden.length).toBeGreaterThan(0);
        for (let i = 0; i < EDGES.length; i++) {
          const edge = page.locator('.edge').nth(i);
          if (hidden.includes(i)) {
            await expect(edge).toHaveCSS('stroke', quaternary);
            await expect(edge).toHaveCSS('stroke-dasharray', '4px, 4px');
            await expect(edge).toHaveCSS('stroke-width', '1.2px');
          } else {
            await expect(edge).toHaveCSS('stroke', tertiary);
            await expect(edge).toHaveCSS('stroke-dasharray', 'none');
          }
        }
        const mid = await edgeMidpoint(page, hidden[0]);
        await page.mouse.move(mid.x, mid.y);
        await page.clock.runFor(16);
        const edge = page.locator('.edge').nth(hidden[0]);
        await expect(edge).toHaveCSS('stroke', primary);
        await expect(edge).toHaveCSS('stroke-dasharray', 'none');
        await expect(edge).toHaveCSS('stroke-width', '3px');
      });
    }

    test('faces turned away are hidden and the others stack nearest last', async ({ page }) => {
      await open(page, '?rx=0.3&ry=1.4&auto=0');
      const r = rotated(0.3, 1.4);
      // Face i is opposite vertex i, so it faces the viewer when that vertex lies behind.
      const front = [0, 1, 2, 3].filter((i) => r[i][2] < 0);
      const depth = (i: number) => [0, 1, 2, 3].filter((v) => v !== i).reduce((s, v) => s + r[v][2], 0);
      front.sort((a, b) => depth(a) - depth(b));
      const shown = await page.locator('#gFaces polygon').evaluateAll((els) =>
        els.filter((el) => el.getAttribute('visibility') === 'visible').map((el) => el.getAttribute('class')),
      );
      expect(shown).toEqual(front.map((i) => `face c${i}`));
    });
  });

  test.describe('hover', () => {
    test('an edge names its relation in a tooltip beside the pointer', async ({ page }) => {
      await open(page, '?auto=0');
      const tip = page.locator('#tip');
      const mid = await edgeMidpoint(page, 0);
      await page.mouse.move(mid.x, mid.y);
      await expect(tip).toBeVisible();
      await expect(tip).toHaveText('成分 ↔ 工艺');
      const stage = (await page.locator('#stage').boundingBox())!;
      const box = (await tip.boundingBox())!;
      expect(box.x - stage.x).toBeCloseTo(mid.x - stage.x + 12, 0);
      expect(box.y - stage.y).toBeCloseTo(mid.y - stage.y + 12, 0);

      await page.mouse.move(mid.x - 200, mid.y - 200);
      await expect(tip).toBeHidden();
    });

    test('a vertex highlights its three edges', async ({ page }) => {
      await open(page, '?auto=0');
      const [x, y] = (await nodePositions(page))[3];
      const at = await screenPoint(page, x, y);
      await page.mouse.move(at.x, at.y);
      await page.clock.runFor(16);
      const states = await page.locator('.edge').evaluateAll((els) => els.map((el) => el.classList.contains('hover')));
      expect(states).toEqual(EDGES.map(([a, b]) => a === 3 || b === 3));
      await page.mouse.move(5, 5);
      await page.clock.runFor(16);
      await expect(page.locator('.edge.hover')).toHaveCount(0);
    });
  });

  test.describe('labels', () => {
    // Solve for a pitch that puts vertex 0 at the wanted projected height (yaw −π/4 lets it
    // rise to the top of the drawing).
    function pitchFor(targetY: number) {
      const ry = -Math.PI / 4;
      const f = (rx: number) => projected(rx, ry)[0][1] - targetY;
      let lo = -0.95;
      let hi = 0.3;
      expect(Math.sign(f(lo))).not.toBe(Math.sign(f(hi)));
      for (let i = 0; i < 60; i++) {
        const mid = (lo + hi) / 2;
        if (Math.sign(f(mid)) === Math.sign(f(lo))) lo = mid;
        else hi = mid;
      }
      return { rx: (lo + hi) / 2, ry };
    }

    const cases: [number, number][] = [
      [120, 90],
      [40, 16],
      [30, 74],
    ];
    for (const [vertexY, labelY] of cases) {
      test(`a vertex projected at y ${vertexY} has its label at y ${labelY}`, async ({ page }) => {
        const { rx, ry } = pitchFor(vertexY);
        await open(page, `?rx=${rx}&ry=${ry}&auto=0`);
        expect((await nodePositions(page))[0][1]).toBeCloseTo(vertexY, 1);
        const label = page.locator('.label').nth(0);
        expect(Number(await label.getAttribute('y'))).toBeCloseTo(labelY, 1);
      });
    }

    test('a vertex in the lower half has its label 44 below it', async ({ page }) => {
      await open(page, '?auto=0');
      const pos = await nodePositions(page);
      const ys = await page.locator('.label').evaluateAll((els) => els.map((el) => Number(el.getAttribute('y'))));
      pos.forEach(([, y], i) => {
        if (y >= 214) expect(ys[i]).toBeCloseTo(y + 44, 1);
      });
      expect(pos.some(([, y]) => y >= 214)).toBe(true);
    });
  });

  test.describe('preset views', () => {
    const presets: [string, number, number][] = [
      ['重置视角', PITCH0, YAW0],
      ['平视', 0.1, 0.25],
      ['俯视', 1.25, 0.5],
      ['仰视', -1.25, 0.5],
    ];
    for (const [name, rx, ry] of presets) {
      test(`"${name}" eases to pitch ${rx}, yaw ${ry} and stops auto-rotation`, async ({ page }) => {
        await open(page, '?rx=0.2&ry=3');
        await page.getByRole('button', { name }).click();
        await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
        await page.clock.runFor(16);
        const first = await nodePositions(page);
        const oneStep = projected(0.2 + (rx - 0.2) * 0.14, 3 + (ry - 3) * 0.14);
        first.forEach(([x, y], i) => {
          expect(x).toBeCloseTo(oneStep[i][0], 0);
          expect(y).toBeCloseTo(oneStep[i][1], 0);
        });
        await page.clock.runFor(3000);
        await expectView(page, rx, ry);
      });
    }

    test('a preset after long auto-rotation takes the short way round', async ({ page }) => {
      await open(page, '?ry=100');
      await page.getByRole('button', { name: '重置视角' }).click();
      await page.clock.runFor(16);
      // 100 rad lies less than half a turn from the default yaw: the first step covers 14 % of that.
      const wrapped = 100 - 2 * Math.PI * Math.round((100 - YAW0) / (2 * Math.PI));
      await expectView(page, PITCH0, wrapped + (YAW0 - wrapped) * 0.14);
      await page.clock.runFor(3000);
      await expectView(page, PITCH0, YAW0);
    });
  });

  test.describe('full screen', () => {
    test('takes the main row full screen and back', async ({ page }) => {
      await open(page, '?auto=0');
      const bFs = page.locator('#bFs');
      await bFs.click();
      await expect.poll(() => page.evaluate(() => document.fullscreenElement?.id)).toBe('mainrow');
      await expect(bFs).toHaveText('退出全屏');
      await bFs.click();
      await expect.poll(() => page.evaluate(() => document.fullscreenElement)).toBeNull();
      await expect(bFs).toHaveText('全屏');
    });

    test('falls back to a fixed overlay where full screen is refused', async ({ page }) => {
      await page.addInitScript(() => {
        Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
      });
      await open(page, '?auto=0');
      const bFs = page.locator('#bFs');
      const wrap = page.locator('#wrap');
      const normal = (await page.locator('#tet').boundingBox())!;
      await bFs.click();
      await expect(wrap).toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('退出全屏');
      const big = (await page.locator('#tet').boundingBox())!;
      expect(big.width).toBeGreaterThan(normal.width);

      await bFs.click();
      await expect(wrap).not.toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('全屏');

      await bFs.click();
      await expect(wrap).toHaveClass(/\bfixed\b/);
      await page.keyboard.press('Escape');
      await expect(wrap).not.toHaveClass(/\bfixed\b/);
      await expect(bFs).toHaveText('全屏');
    });
  });
});
