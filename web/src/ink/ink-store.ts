// The ink of every module, kept in memory for the app's lifetime: leaving a module and coming
// back shows its strokes again; a restart starts without any.
import { InkDocument } from './stroke-model';

const documents = new Map<string, InkDocument>();

/** The ink document of a module, created empty on first use. */
export function inkDocument(moduleId: string): InkDocument {
  let doc = documents.get(moduleId);
  if (!doc) {
    doc = new InkDocument();
    documents.set(moduleId, doc);
  }
  return doc;
}
