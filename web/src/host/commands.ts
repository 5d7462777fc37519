// One thin wrapper per host command. Results are the host's JSON values; a rejection carries
// the host's error value (a string) unchanged.
import { shellInternals } from './shell';

/** Application information as the host reports it. */
export interface AppInfo {
  name: string;
  version: string;
  description?: string;
}

/** The user's preferences as the host keeps them. */
export interface Prefs {
  favorites: string[];
  recents: string[];
}

/** A lesson as the host stores it: a name and module ids in showing order. */
export interface Lesson {
  name: string;
  /** Module ids and sheets (see lesson-sheets) in showing order. */
  modules: string[];
  /** False when the ink drawn while presenting is not kept across restarts. */
  keepInk?: boolean;
  /** The teacher's notes, one per item (sheets included); absent when the lesson has none. */
  notes?: string[];
}

/** A lesson read from a lesson file, with the module ids this version lacks (left out). */
export interface ImportedLesson {
  lesson: Lesson;
  skipped: string[];
}

async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = shellInternals();
  if (!shell) throw new Error('未连接 Lumifa 宿主程序');
  return (await shell.invoke(cmd, args)) as T;
}

/** Fetches the application's name, version and description. */
export const getAppInfo = () => invoke<AppInfo>('cmd_get_app_info');

/** Reads the favourites and the recents. */
export const prefsGet = () => invoke<Prefs>('prefs_get');

/** Adds or removes a favourite; resolves with the favourites after the change. */
export const favToggle = (id: string) => invoke<string[]>('fav_toggle', { id });

/** Records that a module was opened; resolves with the recents, newest first. */
export const recentTouch = (id: string) => invoke<string[]>('recent_touch', { id });

/** Saves PNG bytes through the save dialog; resolves with its path, or "" when cancelled. */
export const exportPng = (name: string, data: Uint8Array) => invoke<string>('export_png', { name, data });

/** Reads the stored lessons. */
export const lessonsGet = () => invoke<Lesson[]>('lessons_get');

/** Stores the whole list of lessons; resolves with what the host stored (names trimmed). */
export const lessonsSave = (lessons: Lesson[]) => invoke<Lesson[]>('lessons_save', { lessons });

/** Writes a lesson file through the save dialog; resolves with its path, or "" when cancelled. */
export const lessonExport = (lesson: Lesson) => invoke<string>('lesson_export', { lesson });

/** Reads a lesson file chosen in the open dialog; resolves with null when cancelled. */
export const lessonImport = () => invoke<ImportedLesson | null>('lesson_import');

/** A stroke as the host keeps it (see StoredStroke in the ink's stroke model). */
export interface StoredStroke {
  kind: 'pen' | 'highlighter';
  color: string;
  points: number[];
}

/** A lesson's kept ink: the strokes of each page (a module's id, a sheet, a blank screen). */
export type LessonInk = Record<string, StoredStroke[]>;

/** Reads the ink kept with a lesson ({} when none). */
export const lessonInkGet = (lesson: string) => invoke<LessonInk | null>('lesson_ink_get', { lesson });

/** Replaces the ink kept with a lesson (pages without strokes are dropped). */
export const lessonInkSave = (lesson: string, pages: LessonInk) => invoke<LessonInk>('lesson_ink_save', { lesson, pages });

/** A rectangle of the window's page in CSS pixels. */
export interface PageRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Saves a PNG of the rectangle as it is on screen through the save dialog; resolves with its path, or "" when cancelled. */
export const captureStageToFile = (rect: PageRect, name: string) => invoke<string>('capture_stage', { ...rect, copy: false, name });

/** Puts a picture of the rectangle as it is on screen on the system clipboard. */
export const captureStageToClipboard = (rect: PageRect) => invoke<{ width: number; height: number }>('capture_stage', { ...rect, copy: true });

/** Saves a lesson's .pptx file through the save dialog; resolves with its path, or "" when cancelled. */
export const deckExport = (name: string, data: Uint8Array) => invoke<string>('deck_export', { name, data });

/** One module of a handout as the host lays it out. */
export interface HandoutModule {
  title: string;
  description: string;
  notes: string;
}

/**
 * Has the host lay out a lesson's handout as a PDF and save it through the save dialog; picture
 * i (PNG bytes) belongs to module i. Resolves with the path, or "" when cancelled.
 */
export const handoutExport = (name: string, modules: HandoutModule[], pictures: Uint8Array[]) =>
  invoke<string>('handout_export', { name, modules, ...Object.fromEntries(pictures.map((png, i) => [`picture${i}`, png])) });

/** Opens the presenter window when there is a second screen; resolves with whether it opened. */
export const presenterWindowOpen = () => invoke<boolean>('presenter_window_open');

/** Reads whether the show and the presenter view swap screens. */
export const presenterScreensGet = () => invoke<boolean>('presenter_screens_get');

/** Sets whether the show and the presenter view swap screens; resolves with the stored setting. */
export const presenterScreensSet = (swapped: boolean) => invoke<boolean>('presenter_screens_set', { swapped });

/** Closes the presenter window, if one is open. */
export const presenterWindowClose = () => invoke<null>('presenter_window_close');

/** Sends a message to every page (the show and the presenter view) as a "present://relay" event. */
export const presentRelay = (message: object) => invoke<null>('present_relay', { message });
