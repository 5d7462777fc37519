import { listenFrameEvents } from './frame-events';

/**
 * Calls `onKey` with every key-down in a same-origin `frame`'s document (a module's 3D canvas
 * included), before the document's own handlers run; key presses inside a frame never reach the
 * top document's listeners. Follows the frame from document to document, also while one loads.
 * Returns a function that stops listening.
 */
export function listenFrameKeys(frame: HTMLIFrameElement, onKey: (e: KeyboardEvent) => void): () => void {
  return listenFrameEvents(frame, 'keydown', onKey);
}
