// The viewer's side of the messages with the module document in a stage frame. The names come
// from the one declaration that the module build also writes into every module document.
import { moduleOrigin } from '../registry/lookup';

export { EXPORT_STATUSES, FRAME_MESSAGES, type ExportStatus } from '../../../modules/_runtime/frame-protocol.mjs';

/**
 * Returns the members of `event`'s message when it comes from `frame`, on the modules' origin,
 * and has the given type; null for anything else (another window or origin, not an object,
 * another type), which the viewer then ignores without an error.
 */
export function frameMessage(event: MessageEvent, frame: Window | null | undefined, type: string): Record<string, unknown> | null {
  const data: unknown = event.data;
  if (frame == null || event.source !== frame || event.origin !== moduleOrigin()) return null;
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return null;
  return (data as { type?: unknown }).type === type ? (data as Record<string, unknown>) : null;
}

/**
 * Posts a message of the given type to a frame's window, received only by a document of the
 * modules' origin (nothing without a window); `transfer` is moved with it.
 */
export function postToFrame(frame: Window | null | undefined, type: string, members: object = {}): void {
  frame?.postMessage({ ...members, type }, moduleOrigin());
}
