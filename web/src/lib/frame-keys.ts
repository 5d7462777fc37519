import { listenFrameEvents, type FrameKeyDetail } from './frame-events';

/**
 * Calls `onKey` with every key-down in the module document in `frame` (its 3D canvas included),
 * as the document reports it; key presses inside a frame never reach the top document's
 * listeners. The keys in `taken` are the caller's alone (see FRAME_MESSAGES.keysTaken). Returns a
 * function that stops listening.
 */
export function listenFrameKeys(
  frame: HTMLIFrameElement,
  onKey: (e: KeyboardEvent, detail: FrameKeyDetail) => void,
  taken: readonly string[] = [],
): () => void {
  return listenFrameEvents(frame, 'keydown', onKey, taken);
}
