// Keeps the ink of a presented lesson across restarts: when presenting begins, the lesson's kept
// strokes go back onto its pages that have none; each change is saved a moment later (all pages
// at once, so a 清除 removes its page from the file), and what is pending is saved when
// presenting ends.
import { useEffect } from 'react';
import { toast } from 'sonner';
import { lessonInkGet, lessonInkSave, type LessonInk } from '../host/commands';
import { isInHost } from '../host/shell';
import { errorText } from '../lib/error-text';
import { inkDocument, lessonPageKey } from './ink-store';
import { storedStroke, strokeFromStored, type Stroke } from './stroke-model';

/** How long after the last change the lesson's ink is saved. */
const SAVE_DELAY_MS = 1000;

/** The strokes of a kept page that are strokes; anything else in it is left out. */
function keptStrokes(page: unknown): Stroke[] {
  return Array.isArray(page) ? page.map(strokeFromStored).filter((s) => s !== null) : [];
}

/**
 * While mounted and `keep` is on (in the app only), keeps the ink of `pages` of the lesson
 * `lessonName` (see lessonPageKey). `pages` must keep its identity while the lesson is shown.
 */
export function useLessonInk(lessonName: string, pages: readonly string[], keep: boolean): void {
  useEffect(() => {
    if (!keep || !isInHost()) return;
    const docs = pages.map((page) => [page, inkDocument(lessonPageKey(lessonName, page))] as const);
    let loaded = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const save = () => {
      clearTimeout(timer);
      timer = undefined;
      const kept: LessonInk = {};
      for (const [page, doc] of docs) kept[page] = doc.strokes.map(storedStroke);
      lessonInkSave(lessonName, kept).catch((failure) => void toast.error(`授课笔迹未能保存：${errorText(failure)}`));
    };
    const changed = () => {
      if (!loaded) return;
      clearTimeout(timer);
      timer = setTimeout(save, SAVE_DELAY_MS);
    };
    const stops = docs.map(([, doc]) => doc.subscribe(changed));
    let cancelled = false;
    lessonInkGet(lessonName)
      .then((stored) => {
        if (cancelled) return;
        for (const [page, doc] of docs) doc.restore(keptStrokes(stored?.[page]));
      })
      .catch((failure) => void toast.error(`授课笔迹未能读取：${errorText(failure)}`))
      .finally(() => {
        loaded = true;
      });
    return () => {
      cancelled = true;
      for (const stop of stops) stop();
      if (timer !== undefined) save();
    };
  }, [lessonName, pages, keep]);
}
