/** How long a document that is going away is watched for the frame's next document. */
const NEXT_DOCUMENT_MS = 5000;

/**
 * Listens to one kind of event in a same-origin frame's document, in the capture phase, so the
 * listener runs before the module's own handlers. Every load brings a new document; the listener
 * is attached to it as soon as it replaces the old one, not only at its load event (keys pressed
 * while a module loads reach its document too). Returns the function that stops listening.
 */
export function listenFrameEvents<K extends keyof WindowEventMap>(
  frame: HTMLIFrameElement,
  type: K,
  listener: (event: WindowEventMap[K]) => void,
): () => void {
  let current: Document | null = null;
  let detach: (() => void) | null = null;
  let poll: ReturnType<typeof setTimeout> | undefined;

  const attach = () => {
    const { contentWindow: win, contentDocument: doc } = frame; // null for a document of another origin
    if (!win || !doc || doc === current) return;
    detach?.();
    current = doc;
    win.addEventListener(type, listener, true);
    win.addEventListener('pagehide', watchForNext);
    detach = () => {
      win.removeEventListener(type, listener, true);
      win.removeEventListener('pagehide', watchForNext);
    };
  };

  // The document is going: look for its successor until it is there (or the time is up).
  function watchForNext() {
    const gone = current;
    const until = performance.now() + NEXT_DOCUMENT_MS;
    clearTimeout(poll);
    const look = () => {
      attach();
      if (current === gone && performance.now() < until) poll = setTimeout(look, 5);
    };
    poll = setTimeout(look, 0);
  }

  attach();
  frame.addEventListener('load', attach);
  return () => {
    frame.removeEventListener('load', attach);
    clearTimeout(poll);
    detach?.();
    detach = null;
  };
}
