import type { Page } from '@playwright/test';
import { test, expect } from '../../tests/browser/fixtures';
import { camera, canvasPixels, open, project, projectBox } from '../_kinds/3d/helpers';

const DOC = 'microscope-turret';
const QUARTER = Math.PI / 2;

// A small stage keeps software-rendered frames cheap while the clock runs seconds of motion.
test.use({ viewport: { width: 640, height: 600 } });

function turret(page: Page) {
  return page.evaluate(() => ({
    angle: turAngle,
    running: turT0 >= 0,
    stepIdx,
    autoDemo,
    active: ACTIVE_NODE,
    stations: OBJ_AXIS.stations,
    status: document.getElementById('status')!.textContent,
  }));
}

// Where each objective's tip is now drawn (group transform applied), as (x, z) pairs, and the
// four station positions it may occupy.
function tipsAndStations(page: Page) {
  return page.evaluate(() => {
    const { P, stations } = OBJ_AXIS;
    const R = 0.62;
    const spots = [0, 1, 2, 3].map((k) => {
      const phi = -Math.PI / 2 + k * (Math.PI / 2);
      return [P[0] + R * Math.cos(phi), P[1] + R * Math.sin(phi)];
    });
    const tips = stations.map((n) => {
      const local = tubeAxis(modelJson, modelWorld, n).tip;
      const p = mPoint(turWorld[n], mPoint(invert(modelWorld[n]), local));
      return [p[0], p[2]];
    });
    function invert(m: Float32Array) {
      // rigid transform: transpose the rotation, rotate back the translation
      const r = [m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]];
      const t = [m[12], m[13], m[14]];
      const out = new Float32Array(16);
      out.set([r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0], 0);
      out[12] = -(r[0] * t[0] + r[3] * t[1] + r[6] * t[2]);
      out[13] = -(r[1] * t[0] + r[4] * t[1] + r[7] * t[2]);
      out[14] = -(r[2] * t[0] + r[5] * t[1] + r[8] * t[2]);
      out[15] = 1;
      return out;
    }
    return { tips, spots };
  });
}

async function expectTubesOnStations(page: Page) {
  const { tips, spots } = await tipsAndStations(page);
  for (const [x, z] of tips) {
    const d = Math.min(...spots.map(([sx, sz]) => Math.hypot(x - sx, z - sz)));
    expect(d).toBeLessThan(1e-4);
  }
}

test.describe('objective turret demo', () => {
  test('opens at 4× with the working objective glowing in the light path', async ({ page }) => {
    const errors = await open(page, DOC, '?pose=3.14,0.16');
    await expect(page).toHaveTitle('物镜转动演示');
    await expect(page.locator('.btnrow > *')).toHaveText(['自动演示', '下一个物镜', '上一个', '重置视角', '全屏', '物镜 4× · 第 1/4 档']);
    const t = await turret(page);
    expect(t.active).toBe(36);
    expect(t.stations).toEqual([36, 34, 33, 35]);
    const c = await camera(page);
    expect(c.dist).toBeCloseTo(0.8 * c.radius, 6);

    const whole = await canvasPixels(page);
    expect(whole.dark / (whole.width * whole.height)).toBeGreaterThan(0.03);
    // the highlighted tube sits between the stage top and the drum on the optical axis
    const { A, tipY } = await page.evaluate(() => OBJ_AXIS);
    const s = await project(page, [A[0], tipY + 0.45, A[1]]);
    const patch = await canvasPixels(page, { x: Math.round(s.x) - 4, y: Math.round(s.y) - 4, w: 9, h: 9 });
    expect(patch.orange).toBeGreaterThan(40);
    expect(errors).toEqual([]);
  });

  test('the home view frames the nosepiece: drum and objectives fill a third of the canvas and lie inside it', async ({ page }) => {
    await open(page, DOC, '?pose=3.14,0.16');
    const box = await page.evaluate(() => {
      const boxes = [32, 33, 34, 35, 36].map((n) => nodeBB(modelJson, modelWorld, n));
      return { min: [0, 1, 2].map((i) => Math.min(...boxes.map((b) => b.min[i]))), max: [0, 1, 2].map((i) => Math.max(...boxes.map((b) => b.max[i]))) };
    });
    const s = await projectBox(page, box.min, box.max);
    const size = (await page.locator('#gl').boundingBox())!;
    expect((s.right - s.left) / size.width).toBeGreaterThan(0.3);
    expect(s.left).toBeGreaterThan(0);
    expect(s.right).toBeLessThan(size.width);
    expect(s.top).toBeGreaterThan(0);
    expect(s.bottom).toBeLessThan(size.height);
  });

  test('上一个 right after load turns backwards to 100× at detent 4 of 4', async ({ page }) => {
    await open(page, DOC, '?pose=3.14,0.16');
    await page.clock.runFor(700);
    await page.locator('#bPrev').click();
    const t = await turret(page);
    expect(t.status).toBe('物镜 100× · 第 4/4 档');
    expect(t.active).toBe(35);
    expect(t.stepIdx).toBe(-1);
    await page.clock.runFor(900);
    expect((await turret(page)).angle).toBe(-QUARTER);
    await expectTubesOnStations(page);
  });

  test('rapid clicks start at most one step per 765 ms, and every step ends on a detent', async ({ page }) => {
    test.slow();
    await open(page, DOC, '?pose=3.14,0.16');
    await page.clock.runFor(700);
    const starts: number[] = [];
    let last = 0;
    for (let i = 0; i < 22; i++) {
      await page.locator('#bNext').click();
      const t = await turret(page);
      if (t.stepIdx !== last) {
        starts.push(await page.evaluate(() => performance.now()));
        last = t.stepIdx;
      }
      await page.clock.runFor(60);
    }
    expect(starts.length).toBeGreaterThanOrEqual(2);
    for (let i = 1; i < starts.length; i++) expect(starts[i] - starts[i - 1]).toBeGreaterThanOrEqual(765);
    // the final step started less than 850 ms after the previous one: it starts from mid-swing
    await page.clock.runFor(900);
    const t = await turret(page);
    expect(t.running).toBe(false);
    expect(t.angle).toBe(t.stepIdx * QUARTER);
    await expectTubesOnStations(page);
  });

  test('shows the incoming objective highlighted while it is still turning in', async ({ page }) => {
    await open(page, DOC, '?pose=3.14,0.16');
    await page.clock.runFor(700);
    await page.locator('#bNext').click();
    await page.clock.runFor(300);
    const t = await turret(page);
    expect(t.running).toBe(true);
    expect(t.angle).toBeGreaterThan(0.3);
    expect(t.angle).toBeLessThan(QUARTER);
    expect(t.active).toBe(34);
    expect(t.status).toBe('物镜 10× · 第 2/4 档');
    // mid-swing a tube stands between stations
    const { tips, spots } = await tipsAndStations(page);
    const offStation = tips.some(([x, z]) => Math.min(...spots.map(([sx, sz]) => Math.hypot(x - sx, z - sz))) > 0.05);
    expect(offStation).toBe(true);
  });

  test('four steps bring 4× back at 2π with the same picture', async ({ page }) => {
    test.slow();
    await open(page, DOC, '?pose=3.14,0.16');
    await page.clock.runFor(700);
    const before = await page.locator('#gl').screenshot();
    for (let i = 0; i < 4; i++) {
      await page.locator('#bNext').click();
      await page.clock.runFor(900);
    }
    const t = await turret(page);
    expect(t.angle).toBe(2 * Math.PI);
    expect(t.status).toBe('物镜 4× · 第 1/4 档');
    expect(t.active).toBe(36);
    const after = await page.locator('#gl').screenshot();
    const diff = await page.evaluate(
      async ([a, b]) => {
        const load = async (b64: string) => {
          const img = new Image();
          img.src = `data:image/png;base64,${b64}`;
          await img.decode();
          const c = document.createElement('canvas');
          c.width = img.naturalWidth;
          c.height = img.naturalHeight;
          const g = c.getContext('2d')!;
          g.drawImage(img, 0, 0);
          return g.getImageData(0, 0, c.width, c.height).data;
        };
        const [pa, pb] = [await load(a), await load(b)];
        let n = 0;
        for (let i = 0; i < pa.length; i += 4) if (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]) > 24) n++;
        return n / (pa.length / 4);
      },
      [before.toString('base64'), after.toString('base64')] as const,
    );
    expect(diff).toBeLessThan(0.001);
  });

  test('auto demo steps every 2.6 s from load, and waits 2.6 s after being switched on', async ({ page }) => {
    test.slow();
    await open(page, DOC);
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await page.clock.runFor(2400);
    expect((await turret(page)).stepIdx).toBe(0);
    await page.clock.runFor(300);
    expect((await turret(page)).stepIdx).toBe(1);
    await page.clock.runFor(2600);
    expect((await turret(page)).stepIdx).toBe(2);

    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    await page.clock.runFor(3000);
    expect((await turret(page)).stepIdx).toBe(2);
    await page.locator('#bAuto').click();
    await expect(page.locator('#bAuto')).toHaveClass(/\bon\b/);
    await page.clock.runFor(2500);
    expect((await turret(page)).stepIdx).toBe(2);
    await page.clock.runFor(200);
    expect((await turret(page)).stepIdx).toBe(3);
  });

  test("held off screen mid-turn, the demo's clock stands still: the turn and the 2.6 s wait go on where they were", async ({ page }) => {
    test.slow();
    await open(page, DOC);
    // The presenter is this document's parent; at the top level the document is its own parent.
    const tell = (on: boolean) => page.evaluate((v) => window.postMessage({ type: 'lf-frame-shown', on: v }, '*'), on);
    await page.clock.runFor(2700); // the first step is turning
    const turning = await turret(page);
    expect(turning.running).toBe(true);
    await tell(false);
    await page.clock.runFor(10_000);
    await tell(true);
    await page.clock.runFor(50);
    const after = await turret(page);
    expect(after.running).toBe(true);
    expect(after.stepIdx).toBe(1);
    expect(Math.abs(after.angle - turning.angle)).toBeLessThan(QUARTER / 2);
    // The next step comes 2.6 s after the first began, not counting the time held.
    await page.clock.runFor(2300);
    expect((await turret(page)).stepIdx).toBe(1);
    await page.clock.runFor(400);
    expect((await turret(page)).stepIdx).toBe(2);
  });

  test('a pose query keeps the turret at 4× until a button is pressed', async ({ page }) => {
    await open(page, DOC, '?pose=1,0.4,20');
    await expect(page.locator('#bAuto')).not.toHaveClass(/\bon\b/);
    await page.clock.runFor(3000);
    const t = await turret(page);
    expect([t.stepIdx, t.angle, t.status]).toEqual([0, 0, '物镜 4× · 第 1/4 档']);
    const c = await camera(page);
    expect([c.yaw, c.pitch, c.dist]).toEqual([1, 0.4, 20]);
    await page.locator('#bReset').click();
    const home = await camera(page);
    expect([home.yaw, home.pitch]).toEqual([3.14, 0.16]);
    expect((await turret(page)).stepIdx).toBe(0);
  });
});
