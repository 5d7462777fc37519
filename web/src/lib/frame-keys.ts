import { useEffect, useRef, type RefObject } from 'react';

/**
 * Calls `handler` for every key-down in the top document and in the document of `frame`, so that
 * keys reach the page also while a module has the focus. The frame's window is listened to again
 * after every load of the frame; `frameKey` names the frame element (a new element, a new key).
 */
export function useKeysWithFrame(frame: RefObject<HTMLIFrameElement | null>, frameKey: unknown, handler: (event: KeyboardEvent) => void) {
  const current = useRef(handler);
  current.current = handler;

  useEffect(() => {
    const listener = (event: KeyboardEvent) => current.current(event);
    const element = frame.current;
    let inner: Window | null = null;
    const detach = () => {
      try {
        inner?.removeEventListener('keydown', listener, true);
      } catch {
        // The frame's document is gone.
      }
      inner = null;
    };
    const attach = () => {
      detach();
      try {
        inner = element?.contentWindow ?? null;
        inner?.addEventListener('keydown', listener, true);
      } catch {
        // A document of another origin: its keys stay its own.
        inner = null;
      }
    };
    window.addEventListener('keydown', listener);
    attach();
    element?.addEventListener('load', attach);
    return () => {
      window.removeEventListener('keydown', listener);
      element?.removeEventListener('load', attach);
      detach();
    };
  }, [frame, frameKey]);
}
