// The viewer's side of the messages with the module document in a stage frame. The names come
// from the one declaration that the module build also writes into every module document.
export { EXPORT_STATUSES, FRAME_MESSAGES, type ExportStatus } from '../../../modules/_runtime/frame-protocol.mjs';

/**
 * Returns the members of `event`'s message when it comes from `frame` and has the given type;
 * null for anything else (another window, not an object, another type), which the viewer then
 * ignores without an error.
 */
export function frameMessage(event: MessageEvent, frame: Window | null | undefined, type: string): Record<string, unknown> | null {
  const data: unknown = event.data;
  if (frame == null || event.source !== frame || typeof data !== 'object' || data === null || Array.isArray(data)) return null;
  return (data as { type?: unknown }).type === type ? (data as Record<string, unknown>) : null;
}

/** Posts a message of the given type to a same-origin frame's window (nothing without one). */
export function postToFrame(frame: Window | null | undefined, type: string, members: object = {}): void {
  frame?.postMessage({ ...members, type }, window.location.origin);
}
