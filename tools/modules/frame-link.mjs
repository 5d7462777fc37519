// Puts the module side of the viewer ↔ frame messages into a module document: the script
// modules/_runtime/frame-link.js, called with the names of frame-protocol.mjs, inline before the
// document's first script (and after its head's meta tags), so the document stays self-contained
// and hears the viewer first.
import { readFileSync } from 'node:fs';
import { FRAME_MESSAGES } from '../../modules/_runtime/frame-protocol.mjs';

const SCRIPT = readFileSync(new URL('../../modules/_runtime/frame-link.js', import.meta.url), 'utf8').trim().replace(/;$/, '');
const TAG = `<script>\n${SCRIPT}(${JSON.stringify(FRAME_MESSAGES)});\n</script>\n`;

/** Returns `html` with the frame-link script before its first script; throws without a head. */
export function withFrameLink(html) {
  const at = html.search(/<script\b|<\/head>/i);
  if (at < 0) throw new Error('a module document needs a </head> for the frame-link script');
  return html.slice(0, at) + TAG + html.slice(at);
}
