import { createStore, useStore } from 'zustand';
import type { Lesson } from '../host/commands';
import { findAnim } from '../registry/lookup';
import { appStore, type PageId } from './app-store';
import { lessonsStore } from './lessons-store';

export interface PresentSession {
  /** The lesson as it was when presenting began, with only the modules this version has. */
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

/**
 * Presents a stored lesson from its module `start` (or from the module open in the viewer when
 * `fromModule` names one in it). Returns false when the lesson has no module to show.
 */
export function startPresenting(lessonIndex: number, options: { start?: number; fromModule?: string } = {}): boolean {
  const stored = lessonsStore.getState().lessons[lessonIndex];
  if (!stored) return false;
  const modules = stored.modules.filter((id) => findAnim(id) !== undefined);
  if (modules.length === 0) return false;
  const fromModule = options.fromModule ? modules.indexOf(options.fromModule) : -1;
  const { activePage, activeAnimId } = appStore.getState();
  lessonsStore.getState().setCurrent(lessonIndex);
  presentStore.setState({
    session: {
      lesson: { name: stored.name, modules },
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
 * F5 (from the start) and Shift+F5: on the lessons page they present the lesson being edited or
 * the current one; in the viewer the current lesson when it holds the open module, Shift+F5 from
 * that module. Returns whether presenting began.
 */
export function presentByKey(fromCurrent: boolean): boolean {
  const { activePage, activeAnimId } = appStore.getState();
  const { lessons, current, editing } = lessonsStore.getState();
  if (activePage === 'lessons') {
    const index = editing ?? current;
    return index !== null && startPresenting(index);
  }
  if (activePage !== 'viewer' || current === null || !activeAnimId || !lessons[current]?.modules.includes(activeAnimId)) return false;
  return startPresenting(current, fromCurrent ? { fromModule: activeAnimId } : {});
}
