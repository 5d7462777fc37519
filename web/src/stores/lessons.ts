// The lessons as the host keeps them: every change is the whole list sent to the host, and the
// screen shows the list it answers with (nothing changes before it answers).
import { lessonImport, lessonsGet, lessonsSave, type Lesson } from '../host/commands';
import { entriesOf, freshName, MAX_MODULES, withEntries } from './lesson-list';
import { lessonsStore } from './lessons-store';

/** Reads the lessons from the host; a failure keeps the list and still marks it loaded. */
export async function loadLessons(): Promise<void> {
  const { setLessons, setLoaded } = lessonsStore.getState();
  try {
    setLessons(await lessonsGet());
  } catch {
    // The page works with what it has.
  }
  setLoaded(true);
}

/** Stores a new list; rejects with the host's failure and then changes nothing. */
export async function saveLessons(lessons: Lesson[]): Promise<Lesson[]> {
  const stored = await lessonsSave(lessons);
  lessonsStore.getState().setLessons(stored);
  return stored;
}

/** Applies an edit to the current list and stores the result. */
export function editLessons(edit: (lessons: Lesson[]) => Lesson[]): Promise<Lesson[]> {
  return saveLessons(edit(lessonsStore.getState().lessons));
}

/**
 * Appends a module to a lesson, or to a new lesson when `index` is "new"; resolves with the
 * lesson's name as stored. The lesson becomes the current one.
 */
export async function addToLesson(index: number | 'new', id: string): Promise<string> {
  if (!lessonsStore.getState().loaded) await loadLessons();
  const lessons = lessonsStore.getState().lessons;
  const at = index === 'new' ? lessons.length : index;
  const target = index === 'new' ? { name: freshName(lessons), modules: [] } : lessons[index];
  if (target.modules.length >= MAX_MODULES) throw new Error(`一节课最多 ${MAX_MODULES} 个动画`);
  const changed = withEntries(target, [...entriesOf(target), { id, note: '' }]);
  const stored = await saveLessons(index === 'new' ? [...lessons, changed] : lessons.map((l, i) => (i === at ? changed : l)));
  lessonsStore.getState().setCurrent(at);
  return stored[at].name;
}

/** Reads a lesson file and appends it; null when the dialog was cancelled. */
export async function importLesson(): Promise<{ name: string; skipped: string[] } | null> {
  const imported = await lessonImport();
  if (!imported) return null;
  const stored = await saveLessons([...lessonsStore.getState().lessons, imported.lesson]);
  return { name: stored[stored.length - 1].name, skipped: imported.skipped };
}
