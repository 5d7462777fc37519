// Puts the module side of the viewer ↔ frame messages into a module document: the script
// modules/_runtime/frame-link.js, called with the names of frame-protocol.mjs, inline before the
// document's first script (and after its head's meta tags), so the document stays self-contained
// and hears the viewer before any of its own scripts runs.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { FRAME_MESSAGES } from '../../modules/_runtime/frame-protocol.mjs';
import { MODULES_DIR } from './modules.mjs';

const SCRIPT = readFileSync(path.join(MODULES_DIR, '_runtime', 'frame-link.js'), 'utf8').trim().replace(/;$/, '');
const TAG = `<script>\n${SCRIPT}(${JSON.stringify(FRAME_MESSAGES)});\n</script>\n`;

/**
 * Returns `html` with the frame-link script before its first script or the end of its head,
 * whichever comes first; a document with neither gets it first (after its doctype).
 */
export function withFrameLink(html) {
  let at = html.search(/<script\b|<\/head>/i);
  if (at < 0) at = /^\s*<!doctype[^>]*>\s*/i.exec(html)?.[0].length ?? 0;
  return html.slice(0, at) + TAG + html.slice(at);
}
