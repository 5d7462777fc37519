// Starts lumifa-serve on a free port and stops it again.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = fileURLToPath(new URL('../..', import.meta.url));
export const BUILD = process.env.LUMIFA_BUILD_DIR ? resolve(process.env.LUMIFA_BUILD_DIR) : join(REPO, 'build');

/**
 * Serves the embedded table, or a content folder when `root` (or LUMIFA_CONTENT_ROOT) is given,
 * with the lumifa-serve of the build folder `build`, on `port` (0: a free one).
 * @returns {Promise<{url: string, stop: () => Promise<void>}>}
 */
export async function startServer(root = process.env.LUMIFA_CONTENT_ROOT, build = BUILD, port = 0) {
  const binary = join(build, 'lumifa-serve');
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build the project first (make test)`);
  const args = ['--port', String(port), ...(root ? ['--root', resolve(REPO, root)] : [])];
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok, fail) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(seen);
      if (m) ok(m[1]);
    });
    child.once('exit', (code) => fail(new Error(`lumifa-serve exited with ${code} before listening`)));
  });
  return {
    url,
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}
