// Preferences through the real bridge: what fav_toggle and recent_touch write to config.toml,
// what a restart reads back, the channel's rejections, and the log's three outputs.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from './fixtures';
import { appFiles, launchApp, waitFor } from './harness.mjs';

type App = Awaited<ReturnType<typeof launchApp>>;

/** Calls a host command through the page's bridge: {resolved: value} or {rejected: error}. */
const call = (app: App, command: string, args: object = {}) =>
  app.session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__SHELL_INTERNALS__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ resolved: value }), (error) => done({ rejected: error }));`,
    command,
    args,
  );

const utcToday = () => new Date().toISOString().slice(0, 10);

const exampleLayout = (date: string) =>
  'favorites = [\n' +
  '    "materials-tetrahedron",\n' +
  '    "microscope-3d",\n' +
  ']\n' +
  '\n' +
  '[[recent]]\n' +
  'id = "microscope-3d"\n' +
  `opened_at = "${date}"\n`;

test('fav_toggle and recent_touch write the file layout, and a restart reads it back', async ({ display, home }) => {
  const { config } = appFiles(home);
  const app = await launchApp(display, home);
  let text = '';
  try {
    expect(await call(app, 'prefs_get')).toEqual({ resolved: { favorites: [], recents: [] } });
    expect(existsSync(config)).toBe(false);

    expect(await call(app, 'fav_toggle', { id: 'materials-tetrahedron' })).toEqual({ resolved: ['materials-tetrahedron'] });
    expect(readFileSync(config, 'utf8')).toBe('favorites = ["materials-tetrahedron"]\nrecent = []\n');
    expect(await call(app, 'fav_toggle', { id: 'microscope-3d' })).toEqual({ resolved: ['materials-tetrahedron', 'microscope-3d'] });
    const before = utcToday();
    expect(await call(app, 'recent_touch', { id: 'microscope-3d' })).toEqual({ resolved: ['microscope-3d'] });
    text = readFileSync(config, 'utf8');
    // Around midnight UTC the date may have turned between the two readings of the clock.
    expect([exampleLayout(before), exampleLayout(utcToday())]).toContain(text);
  } finally {
    await app.close();
  }

  const again = await launchApp(display, home);
  try {
    expect(await call(again, 'prefs_get')).toEqual({
      resolved: { favorites: ['materials-tetrahedron', 'microscope-3d'], recents: ['microscope-3d'] },
    });
    expect(readFileSync(config, 'utf8')).toBe(text);
  } finally {
    await again.close();
  }
});

test('unknown ids and wrong argument types are rejected with the exact texts, and nothing is written', async ({ app, home }) => {
  const cases: [string, object, string][] = [
    ['fav_toggle', { id: 'Microscope-3D' }, 'unknown animation id: Microscope-3D'],
    ['recent_touch', { id: 'microscope-3d ' }, 'unknown animation id: microscope-3d '],
    ['fav_toggle', { id: '' }, 'unknown animation id: '],
    ['recent_touch', { id: '材料' }, 'unknown animation id: 材料'],
    ['fav_toggle', { id: 5 }, 'invalid args `id` for command `fav_toggle`: invalid type: integer `5`, expected a string'],
    ['recent_touch', { id: null }, 'invalid args `id` for command `recent_touch`: invalid type: null, expected a string'],
    ['fav_toggle', { id: ['microscope-3d'] }, 'invalid args `id` for command `fav_toggle`: invalid type: sequence, expected a string'],
    ['recent_touch', {}, 'invalid args `id` for command `recent_touch`: command recent_touch missing required key id'],
    ['export_png', { name: 'a.png', data: 1.5 }, 'invalid args `data` for command `export_png`: invalid type: floating point `1.5`, expected bytes'],
    ['export_png', { name: 'a.png', data: 'iVBORw0KGgo=' }, 'invalid args `data` for command `export_png`: invalid type: string "iVBORw0KGgo=", expected bytes'],
    ['export_png', { data: '' }, 'invalid args `name` for command `export_png`: command export_png missing required key name'],
    ['prefs_gets', {}, 'Command prefs_gets not found'],
  ];
  for (const [command, args, error] of cases) {
    expect(await call(app, command, args), `${command} ${JSON.stringify(args)}`).toEqual({ rejected: error });
  }
  const huge = 'x'.repeat(2_000_000);
  expect(await call(app, 'fav_toggle', { id: huge })).toEqual({ rejected: `unknown animation id: ${huge}` });
  expect(await call(app, 'prefs_get')).toEqual({ resolved: { favorites: [], recents: [] } });
  expect(existsSync(appFiles(home).config)).toBe(false);
});

test('log lines carry the UTC time, and a failed save warns on the file, the console and the page', async ({ display, home }) => {
  // The app runs in UTC+8, so a line in local time would be eight hours off.
  const app = await launchApp({ ...display, env: { ...display.env, TZ: 'Asia/Shanghai' } }, home);
  try {
    const { log } = appFiles(home);
    const loaded = await waitFor(
      async () => readFileSync(log, 'utf8').split('\n').find((l) => l.endsWith('][lumifa_app_lib][INFO] main webview finished loading')),
      'the page-load line in the log file',
    );
    const stamp = /^\[(\d{4}-\d\d-\d\d)\]\[(\d\d:\d\d:\d\d)\]\[lumifa_app_lib\]\[INFO\] main webview finished loading$/.exec(loaded);
    expect(stamp, loaded).not.toBeNull();
    expect(Math.abs(Date.now() - Date.parse(`${stamp![1]}T${stamp![2]}Z`))).toBeLessThan(10 * 60_000);
    // A clean start trips no library assertion (they are logged as glib errors).
    expect(readFileSync(log, 'utf8').split('\n').filter((l) => l.includes('][glib][ERROR]'))).toEqual([]);

    // A file where the config folder belongs: saving fails, and so does the toggle, with the reason.
    writeFileSync(join(home, '.lumifa_app'), 'not a folder');
    await app.session.execute(`
      window.__logs = [];
      window.__SHELL_INTERNALS__.event.listen('log://log', (e) => window.__logs.push(e.payload));`);
    // The system's error text is Chinese, as every text the app shows.
    const reason = `cannot create config dir ${home}/.lumifa_app: 不是目录`;
    expect(await call(app, 'fav_toggle', { id: 'microscope-3d' })).toEqual({ rejected: reason });
    const warning = `[lumifa_app_lib::app_config][WARN] ${reason}`;
    type LogEvent = { message: string; level: number };
    const events: LogEvent[] = await waitFor(async () => {
      const seen: LogEvent[] = await app.session.execute('return window.__logs');
      return seen.some((e) => e.message.endsWith(warning)) && seen;
    }, 'the log event');
    const event = events.find((e) => e.message.endsWith(warning))!;
    expect(event.level).toBe(4);
    expect(event.message).toMatch(/^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[lumifa_app_lib::app_config\]\[WARN\] /);
    expect(readFileSync(log, 'utf8')).toContain(`${event.message}\n`);
    await waitFor(async () => app.output.includes(event.message), 'the line on standard output');
    expect(await call(app, 'prefs_get')).toEqual({ resolved: { favorites: [], recents: [] } });
  } finally {
    await app.close();
  }
});
