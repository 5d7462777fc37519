// Key presses inside a same-origin frame never reach the top document's listeners. This hands
// them over: a capture-phase key-down listener on the frame's window, attached again at every
// load of the frame (each load brings a new window).

/**
 * Calls `onKey` with every key-down in `frame`'s document, before the document's own handlers
 * run. Returns a function that stops listening.
 */
export function listenFrameKeys(frame: HTMLIFrameElement, onKey: (e: KeyboardEvent) => void): () => void {
  let attached: Window | null = null;
  const handler = (e: KeyboardEvent) => onKey(e);
  const detach = () => {
    try {
      attached?.removeEventListener('keydown', handler, true);
    } catch {
      // The window is gone with its document.
    }
    attached = null;
  };
  const attach = () => {
    detach();
    try {
      const view = frame.contentWindow;
      // Only a same-origin document lets the top document listen; a foreign one throws here.
      view?.addEventListener('keydown', handler, true);
      attached = view;
    } catch {
      attached = null;
    }
  };
  attach();
  frame.addEventListener('load', attach);
  return () => {
    frame.removeEventListener('load', attach);
    detach();
  };
}
