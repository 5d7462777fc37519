// Helpers of the catalogue's browser tests: a fake host bridge injected before the page's
// scripts run, and test module documents served in place of a chart module.
import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The app's version (the file VERSION), which the fake host reports like the real one. */
export const APP_VERSION = readFileSync(new URL('../../../VERSION', import.meta.url), 'utf8').trim();

export interface FakeHostOptions {
  favorites?: string[];
  recents?: string[];
  /** When set, fav_toggle rejects with this value. */
  favFailure?: string;
  /** export_png's answer: a path, "" for a cancelled dialog, or { reject } for a failed save. */
  exportReply?: string | { reject: string };
  maximized?: boolean;
  /** The stored lessons ({name, modules}). */
  lessons?: { name: string; modules: string[] }[];
  /** lesson_import's answer: a lesson file's content, or null for a cancelled dialog. */
  importReply?: { lesson: { name: string; modules: string[] }; skipped: string[] } | null;
  /** The window starts pinned on top. */
  pinned?: boolean;
}

/** One call the page made; bytes arguments (Uint8Arrays) are recorded as their base64 text. */
export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** Installs a fake __SHELL_INTERNALS__ in the top frame that keeps preferences like the host. */
export async function installFakeHost(page: Page, options: FakeHostOptions = {}) {
  await page.addInitScript((o: FakeHostOptions & { version: string }) => {
    if (window !== window.top) return; // the real bridge exists in the top frame only
    const favorites = [...(o.favorites ?? [])];
    let recents = [...(o.recents ?? [])];
    let lessons = structuredClone(o.lessons ?? []);
    const calls: HostCall[] = [];
    (window as unknown as { __hostCalls: HostCall[] }).__hostCalls = calls;
    const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
      cmd_get_app_info: () => ({ name: 'Lumifa', version: o.version, description: 'Lumifa · 材料演示动画库（本地离线）' }),
      prefs_get: () => ({ favorites: [...favorites], recents: [...recents] }),
      fav_toggle: ({ id }) => {
        if (o.favFailure !== undefined) throw o.favFailure;
        const at = favorites.indexOf(id as string);
        if (at >= 0) favorites.splice(at, 1);
        else favorites.push(id as string);
        return [...favorites];
      },
      recent_touch: ({ id }) => (recents = [id as string, ...recents.filter((r) => r !== id)].slice(0, 10)),
      export_png: () => {
        const reply = o.exportReply ?? '/home/user/chart.png';
        if (typeof reply === 'object') throw reply.reject;
        return reply;
      },
      lessons_get: () => structuredClone(lessons),
      // Like the host: names trimmed, an empty or overlong name refused, the list stored whole.
      lessons_save: ({ lessons: sent }) => {
        const list = structuredClone(sent) as typeof lessons;
        for (const lesson of list) {
          lesson.name = lesson.name.trim();
          if (lesson.name === '') throw '课堂名称不能为空';
          const length = [...lesson.name].length;
          if (length > 40) throw `课堂名称最多 40 个字（「${lesson.name}」有 ${length} 个）`;
        }
        lessons = list;
        return structuredClone(lessons);
      },
      lesson_export: ({ lesson }) => `/home/user/${(lesson as { name: string }).name}.lumifa-lesson`,
      lesson_import: () => o.importReply ?? null,
      'shell:window.is_maximized': () => o.maximized === true,
      'shell:window.is_always_on_top': () => o.pinned === true,
    };
    const base64 = (bytes: Uint8Array) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
      const recorded = Object.fromEntries(Object.entries(args).map(([k, v]) => [k, v instanceof Uint8Array ? base64(v) : v]));
      calls.push({ cmd, args: recorded });
      const run = commands[cmd];
      if (!run) return null;
      return run(args);
    };
    const op = (name: string) => (args?: Record<string, unknown>) => invoke(`shell:window.${name}`, args);
    Object.defineProperty(window, '__SHELL_INTERNALS__', {
      value: {
        invoke,
        transformCallback: () => 0,
        metadata: { currentWindow: { label: 'main' } },
        window: {
          minimize: op('minimize'),
          toggleMaximize: op('toggle_maximize'),
          isMaximized: op('is_maximized'),
          isAlwaysOnTop: op('is_always_on_top'),
          setAlwaysOnTop: (value: boolean) => invoke('shell:window.set_always_on_top', { value }),
          destroy: op('destroy'),
          startDragging: op('start_dragging'),
          onResized: async () => () => {},
          onAlwaysOnTopChanged: async () => () => {},
        },
        event: { listen: async () => () => {}, unlisten: () => {}, emit: async () => {} },
      },
    });
  }, { ...options, version: APP_VERSION });
}

/** Returns the host commands the page has called so far, window operations included. */
export function hostCalls(page: Page): Promise<HostCall[]> {
  return page.evaluate(() => (window as unknown as { __hostCalls: HostCall[] }).__hostCalls);
}

const FIXTURES = fileURLToPath(new URL('./fixtures/', import.meta.url));

/** Serves a test module document in place of a module's own document. */
export function serveModule(page: Page, id: string, fixture: 'answering-figure' | 'silent-figure') {
  return page.route(`**/animations/${id}/index.html`, (route) =>
    route.fulfill({ path: `${FIXTURES}${fixture}.html`, contentType: 'text/html; charset=utf-8' }),
  );
}
