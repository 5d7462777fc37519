// The ink of every module and sheet, kept in memory for the app's lifetime: leaving a module and
// coming back shows its strokes again; a restart starts without any.
import { InkDocument } from './stroke-model';

const documents = new Map<string, InkDocument>();

/** The ink document under `key` (a module's id, or a sheet's key), created empty on first use. */
export function inkDocument(key: string): InkDocument {
  let doc = documents.get(key);
  if (!doc) {
    doc = new InkDocument();
    documents.set(key, doc);
  }
  return doc;
}

/**
 * The key of the ink on a lesson's black or white screen while presenting: apart from every
 * module's ink, and the same each time the screen is put up during the lesson.
 */
export function blankScreenKey(lessonName: string, screen: 'black' | 'white'): string {
  return `lesson:${lessonName}\n${screen}`;
}

/** The key of the ink on the sheet at `index` of a lesson's items while presenting. */
export function lessonSheetKey(lessonName: string, index: number): string {
  return `lesson:${lessonName}\nitem ${index}`;
}
