// One run of the real host for a benchmark: a virtual display, a fresh home, the app with its
// catalogue rendered; all of it is stopped and removed afterwards, also when the run fails.
import { launchApp, makeHome, removeHome, startDisplay } from '../../tests/host/harness.mjs';
import { rendered } from '../../tests/host/ui.mjs';

/**
 * Runs `run(app, display, home)` against a freshly launched app (with `env` added); returns its
 * result. `prepare(home)`, when given, puts files into the home before the app starts.
 */
export async function withCatalogue(run, env = {}, prepare = undefined) {
  const display = await startDisplay();
  const home = makeHome();
  let app;
  try {
    prepare?.(home);
    app = await launchApp(display, home, env);
    await rendered(app);
    return await run(app, display, home);
  } finally {
    await app?.close();
    await display.stop();
    await removeHome(home);
  }
}
