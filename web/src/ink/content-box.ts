// Where a module lays out its content inside its frame, as its document reports it: strokes are
// kept relative to this box, so they stay on what they mark when the module lays itself out again
// (full screen, a resize, the presenting layout).
import { useEffect, useRef, useState } from 'react';
import { FRAME_MESSAGES, postToFrame } from '../lib/frame-protocol';
import { moduleOrigin } from '../registry/lookup';

/** A box in the stage's CSS pixels (the frame fills the stage, so its client coordinates). */
export interface ContentBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Largest coordinate taken from a frame: anything beyond is no layout of a screen. */
const MAX_COORDINATE = 1e6;

/** The box of a content-box message, or null when its members are not a usable box. */
export function contentBoxOf(data: Record<string, unknown>): ContentBox | null {
  const { x, y, width, height } = data;
  const values = [x, y, width, height];
  if (!values.every((n) => typeof n === 'number' && Number.isFinite(n) && Math.abs(n) <= MAX_COORDINATE)) return null;
  const box = { x, y, width, height } as ContentBox;
  return box.width > 0 && box.height > 0 ? box : null;
}

/** The whole stage as the box, for a module that has not reported one. */
export function wholeStage(size: { width: number; height: number }): ContentBox {
  return { x: 0, y: 0, width: size.width, height: size.height };
}

// The last box of each frame's window, with the document (the frame's src) it came from: a frame
// that loads another module shows no box until the new document reports its own.
const reported = new WeakMap<object, { src: string | null; box: ContentBox }>();
const listeners = new Set<() => void>();
let listening = false;

function onMessage(event: MessageEvent) {
  const data: unknown = event.data;
  if (!event.source || event.origin !== moduleOrigin() || typeof data !== 'object' || data === null || (data as { type?: unknown }).type !== FRAME_MESSAGES.contentBox) return;
  const frame = [...document.querySelectorAll('iframe')].find((f) => f.contentWindow === event.source);
  const box = frame && contentBoxOf(data as Record<string, unknown>);
  if (!frame || !box) return;
  reported.set(event.source, { src: frame.getAttribute('src'), box });
  for (const listener of listeners) listener();
}

function boxOf(frame: HTMLIFrameElement | null | undefined): ContentBox | null {
  const entry = frame?.contentWindow ? reported.get(frame.contentWindow) : undefined;
  return entry && entry.src === frame?.getAttribute('src') ? entry.box : null;
}

/**
 * The content box of the module in `frame()`, followed as the module reports changes; null until
 * it has reported one. `key` names what is shown: on a change the frame is looked up again, and
 * no box is returned until the one of what `key` names is known.
 */
export function useContentBox(frame: () => HTMLIFrameElement | null | undefined, key: unknown): ContentBox | null {
  const [found, setFound] = useState<{ key: unknown; box: ContentBox | null }>({ key, box: null });
  const frameRef = useRef(frame);
  frameRef.current = frame;
  useEffect(() => {
    const frame = frameRef.current;
    if (!listening) {
      window.addEventListener('message', onMessage);
      listening = true;
    }
    const update = () => {
      const box = boxOf(frame());
      setFound((last) => (last.key === key && last.box === box ? last : { key, box }));
    };
    listeners.add(update);
    update();
    // A document that reported before anyone listened is asked again.
    const shown = frame();
    if (shown && !boxOf(shown)) postToFrame(shown.contentWindow, FRAME_MESSAGES.contentBox);
    return () => void listeners.delete(update);
  }, [key]);
  return found.key === key ? found.box : null;
}
