// The ink of every module and of every page of a presented lesson, kept in memory for the app's
// lifetime: leaving a module and coming back shows its strokes again. A lesson's ink may also be
// kept across restarts (lesson-ink.ts).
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
 * The key of the ink on one page of a lesson while presenting: `page` is a module's id, `sheet
 * <index>` for the sheet at that place of the lesson, or `black` / `white` for the blank screens.
 * A lesson's ink is its own, apart from the viewer's and from other lessons'.
 */
export function lessonPageKey(lessonName: string, page: string): string {
  return `lesson:${lessonName}\n${page}`;
}
