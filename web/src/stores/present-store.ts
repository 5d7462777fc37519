import { createStore, useStore } from 'zustand';
import type { Lesson } from '../host/commands';
import { findAnim } from '../registry/lookup';
import { appStore, type PageId } from './app-store';
import { sheetColour } from './lesson-sheets';
import { entriesOf, withEntries } from './lesson-list';
import { loadLessons } from './lessons';
import { lessonsStore } from './lessons-store';

export interface PresentSession {
  /** The lesson as it was when presenting began, with its sheets and the modules this version has (and their notes). */
  lesson: Lesson;
  /** The module to show first. */
  start: number;
  /** Where presenting began, to return there. */
  returnTo: { page: PageId; animId: string | null };
}

interface PresentStoreState {
  session: PresentSession | null;
}

/** The running presentation, if any; the shell shows only the presenter while it runs. */
export const presentStore = createStore<PresentStoreState>()(() => ({ session: null }));

export function usePresentSession(): PresentSession | null {
  return useStore(presentStore, (s) => s.session);
}

/** The lesson presented last and the module it showed last, kept in the page's storage across restarts. */
export interface LastShow {
  lesson: string;
  module: string;
}

const LAST_SHOW_KEY = 'lumifa.last-show';

export function readLastShow(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): LastShow | null {
  try {
    const value = JSON.parse(storage?.getItem(LAST_SHOW_KEY) ?? 'null') as Partial<LastShow> | null;
    return typeof value?.lesson === 'string' && typeof value.module === 'string' ? { lesson: value.lesson, module: value.module } : null;
  } catch {
    return null; // unreadable: no show to resume
  }
}

/** Notes the module shown by the running presentation, as where to resume. */
export function noteShown(moduleId: string, storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage): void {
  const session = presentStore.getState().session;
  if (!session) return;
  try {
    storage?.setItem(LAST_SHOW_KEY, JSON.stringify({ lesson: session.lesson.name, module: moduleId } satisfies LastShow));
  } catch {
    // Storage full or refused: the next Shift+F5 starts at the first module.
  }
}

/**
 * Presents a stored lesson from its module `start` (or from the module `fromModule` when it is
 * in the lesson). Returns false when the lesson has no module to show.
 */
export function startPresenting(lessonIndex: number, options: { start?: number; fromModule?: string } = {}): boolean {
  const stored = lessonsStore.getState().lessons[lessonIndex];
  if (!stored) return false;
  const entries = entriesOf(stored).filter((entry) => sheetColour(entry.id) !== null || findAnim(entry.id) !== undefined);
  const modules = entries.map((entry) => entry.id);
  if (modules.length === 0) return false;
  const fromModule = options.fromModule ? modules.indexOf(options.fromModule) : -1;
  const { activePage, activeAnimId } = appStore.getState();
  lessonsStore.getState().setCurrent(lessonIndex);
  presentStore.setState({
    session: {
      lesson: withEntries({ ...stored, modules }, entries),
      start: fromModule >= 0 ? fromModule : (options.start ?? 0),
      returnTo: { page: activePage, animId: activeAnimId },
    },
  });
  return true;
}

/** Ends presenting and shows the page (and module) where it began. */
export function stopPresenting(): void {
  const session = presentStore.getState().session;
  if (!session) return;
  presentStore.setState({ session: null });
  const { page, animId } = session.returnTo;
  if (page === 'viewer' && animId) appStore.getState().openAnim(animId);
  else appStore.getState().setPage(page);
}

/**
 * F5 and Shift+F5, on any page. They present the lesson being edited on the lessons page, else
 * the lesson last opened, presented or added to in this run, else the one presented last (also
 * before a restart), else the first lesson. F5 starts at its first module; Shift+F5 at the module
 * open in the viewer when the lesson holds it, else where the lesson's last show ended. Resolves
 * with whether presenting began.
 */
export async function presentByKey(resume: boolean): Promise<boolean> {
  if (presentStore.getState().session) return false;
  if (!lessonsStore.getState().loaded) await loadLessons();
  const { activePage, activeAnimId } = appStore.getState();
  const { lessons, current, editing } = lessonsStore.getState();
  const last = readLastShow();
  const named = lessons.findIndex((lesson) => lesson.name === last?.lesson);
  const index = (activePage === 'lessons' ? editing : null) ?? current ?? (named >= 0 ? named : lessons.length > 0 ? 0 : null);
  if (index === null) return false;
  if (!resume) return startPresenting(index);
  const lesson = lessons[index];
  if (activePage === 'viewer' && activeAnimId && lesson.modules.includes(activeAnimId)) return startPresenting(index, { fromModule: activeAnimId });
  return startPresenting(index, last?.lesson === lesson.name ? { fromModule: last.module } : {});
}
