// Adding a module is adding its folder: a scratch copy of modules/ with one more folder, built the
// way the real tree is (CMake with LUMIFA_MODULES_DIR on the copy), shows the new card in the
// catalogue, serves its document and thumbnail from the embedded content table, and its id is
// accepted by fav_toggle. Nothing outside the copy is changed.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, expect } from '@playwright/test';
import { startServer, REPO } from '../../support/serve.mjs';
import { readModules } from '../../../tools/modules/modules.mjs';

const ID = 'fx-added-module';
const FIXTURE = join(REPO, 'tests/browser/modules/fixtures', ID);

test.describe.configure({ mode: 'serial' });

let scratch = '';
let server: Awaited<ReturnType<typeof startServer>> | undefined;
const run = (cmd: string, args: string[], env: NodeJS.ProcessEnv = process.env) =>
  execFileSync(cmd, args, { cwd: REPO, encoding: 'utf8', env, stdio: ['ignore', 'pipe', 'pipe'] });

test.beforeAll(async () => {
  // A configure and a build of the content, lumifa-serve and the probe: minutes on a busy machine.
  test.setTimeout(900_000);
  scratch = mkdtempSync(join(tmpdir(), 'lumifa-add-module-'));
  const modules = join(scratch, 'modules');
  cpSync(join(REPO, 'modules'), modules, { recursive: true, filter: (src) => !src.includes('node_modules') });
  cpSync(FIXTURE, join(modules, ID), { recursive: true });
  const build = join(scratch, 'build');
  run('cmake', ['-S', REPO, '-B', build, `-DLUMIFA_MODULES_DIR=${modules}`]);
  run('cmake', ['--build', build, '--target', 'lumifa-serve', 'fav_toggle_probe', '-j4']);
  server = await startServer(undefined, build);
});

test.afterAll(async () => {
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('the new folder is a card that opens its document, with its thumbnail served', async ({ page }) => {
  await page.goto(`${server!.url}/index.html`);
  const card = page.locator(`[data-anim-id="${ID}"]`);
  await expect(card).toContainText('新增模块样例');
  await expect(page.locator('footer')).toContainText(`${readModules().length + 1} 个已登记动画`);

  for (const [path, type] of [[`/animations/${ID}/index.html`, 'text/html'], [`/animations/${ID}/thumb.svg`, 'image/svg+xml']]) {
    const response = await page.request.get(`${server!.url}${path}`);
    expect(response.status(), path).toBe(200);
    expect(response.headers()['content-type'], path).toContain(type);
  }
  await expect(card.locator('img')).toHaveJSProperty('complete', true);
  expect(await card.locator('img').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);

  await card.click();
  const frame = page.frameLocator('iframe');
  await expect(frame.locator('.pagehead h1')).toHaveText('新增模块样例');
  await expect(frame.locator('#chart .main-svg').first()).toBeVisible();
});

test('fav_toggle accepts the new id and still refuses an unknown one', () => {
  const { USERPROFILE: _, ...env } = { ...process.env, HOME: join(scratch, 'home') };
  const probe = join(scratch, 'build', 'fav_toggle_probe');
  expect(JSON.parse(run(probe, [ID], env))).toEqual([ID]);
  expect(() => run(probe, ['fx-not-added'], env)).toThrow(/unknown animation id: fx-not-added/);
});
