// Loads document pieces (plain scripts that the generator inlines: names in doc/, or paths of a
// module's own scripts) into one function scope and returns the named declarations, so unit
// tests exercise exactly the text the documents carry.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const DOC = join(dirname(fileURLToPath(import.meta.url)), 'doc');

export function loadPieces(files, names) {
  const src = files.map((f) => readFileSync(resolve(DOC, f), 'utf8')).join('\n');
  return new Function(`${src}\nreturn { ${names.join(', ')} };`)();
}
