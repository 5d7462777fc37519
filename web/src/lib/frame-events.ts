/**
 * Listens to one kind of event in a same-origin frame's document, in the capture phase, so the
 * listener runs before the module's own handlers. The frame's window is replaced at every load,
 * so the listener is attached again at every load. Returns the function that stops listening.
 */
export function listenFrameEvents<K extends keyof WindowEventMap>(
  frame: HTMLIFrameElement,
  type: K,
  listener: (event: WindowEventMap[K]) => void,
): () => void {
  let detach: (() => void) | null = null;
  const attach = () => {
    detach?.();
    detach = null;
    const win = frame.contentWindow;
    try {
      win?.addEventListener(type, listener, true);
    } catch {
      return; // a document of another origin keeps its events
    }
    if (win) detach = () => win.removeEventListener(type, listener, true);
  };
  attach();
  frame.addEventListener('load', attach);
  return () => {
    frame.removeEventListener('load', attach);
    detach?.();
    detach = null;
  };
}
