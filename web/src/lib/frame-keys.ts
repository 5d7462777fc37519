import { listenFrameEvents } from './frame-events';

/**
 * Receives every key-down inside a same-origin frame (a module's document, its 3D canvas
 * included) before the module does, from every document the frame loads. Returns the function
 * that stops listening.
 */
export function listenFrameKeys(frame: HTMLIFrameElement, onKey: (e: KeyboardEvent) => void): () => void {
  return listenFrameEvents(frame, 'keydown', onKey);
}
