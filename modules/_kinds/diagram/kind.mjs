// A diagram's document is written by hand: the folder's index.html, served as it is.
import { readFileSync } from 'node:fs';
import path from 'node:path';

export const render = (m) => readFileSync(path.join(m.dir, 'index.html'), 'utf8');
