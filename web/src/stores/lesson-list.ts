// Edits of the list of lessons as pure functions: each returns a new list and leaves its input alone.
import type { Lesson } from '../host/commands';

/** The longest name the host accepts, in characters after trimming. */
export const MAX_NAME_CHARS = 40;
/** The most modules one lesson holds. */
export const MAX_MODULES = 50;
/** The longest note of one module the host accepts, in characters after trimming. */
export const MAX_NOTE_CHARS = 500;

/** One module of a lesson with its note ("" for none): edits move the two together. */
export interface LessonEntry {
  id: string;
  note: string;
}

export function entriesOf(lesson: Lesson): LessonEntry[] {
  return lesson.modules.map((id, at) => ({ id, note: lesson.notes?.[at] ?? '' }));
}

/** The lesson holding `entries`; it keeps notes only when one of them has text, as the host does. */
export function withEntries(lesson: Lesson, entries: readonly LessonEntry[]): Lesson {
  const next: Lesson = { ...lesson, modules: entries.map((e) => e.id) };
  delete next.notes;
  if (entries.some((e) => e.note.trim() !== '')) next.notes = entries.map((e) => e.note);
  return next;
}

/** The note's length as the host counts it: characters (code points) after trimming. */
export function noteChars(note: string): number {
  return [...note.trim()].length;
}

/** "新课堂", or "新课堂 2", "新课堂 3"… when that name is taken. */
export function freshName(lessons: readonly Lesson[], base = '新课堂'): string {
  const taken = new Set(lessons.map((l) => l.name));
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) if (!taken.has(`${base} ${n}`)) return `${base} ${n}`;
}

/** The name of a copy: "{name} 副本", numbered when taken, cut to fit the name limit. */
export function copyName(lessons: readonly Lesson[], name: string): string {
  const suffix = ' 副本';
  const base = [...name].slice(0, MAX_NAME_CHARS - suffix.length - 3).join('') + suffix;
  return freshName(lessons, base);
}

export function replaceAt(lessons: readonly Lesson[], index: number, lesson: Lesson): Lesson[] {
  return lessons.map((l, i) => (i === index ? lesson : l));
}

export function removeAt<T>(list: readonly T[], index: number): T[] {
  return list.filter((_, i) => i !== index);
}

/** Inserts at `index`, or at the end when the list has become shorter. */
export function insertAt<T>(list: readonly T[], index: number, item: T): T[] {
  const at = Math.min(index, list.length);
  return [...list.slice(0, at), item, ...list.slice(at)];
}

/** Moves the item at `from` to position `to` (clamped to the list). */
export function move<T>(list: readonly T[], from: number, to: number): T[] {
  const target = Math.max(0, Math.min(list.length - 1, to));
  if (from === target || from < 0 || from >= list.length) return [...list];
  const rest = removeAt(list, from);
  return [...rest.slice(0, target), list[from], ...rest.slice(target)];
}

/** The lesson that follows `lesson` right after it in the list. */
export function duplicateAt(lessons: readonly Lesson[], index: number): Lesson[] {
  const original = lessons[index];
  return insertAt(lessons, index + 1, withEntries({ ...original, name: copyName(lessons, original.name) }, entriesOf(original)));
}
