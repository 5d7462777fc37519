import { FRAME_MESSAGES, frameMessage, postToFrame } from './frame-protocol';

/** What the viewer hears from a module frame, with the event each message stands for. */
export interface FrameEventMap {
  keydown: KeyboardEvent;
  pointermove: PointerEvent;
}

/** What a module frame adds to one of its key-downs. */
export interface FrameKeyDetail {
  /** The module had a use for the key (Escape): a full screen or overlay to leave, or a handler of its own. */
  moduleHoldsEscape: boolean;
}

const MESSAGE_OF = { keydown: FRAME_MESSAGES.frameKey, pointermove: FRAME_MESSAGES.framePointer } as const;

let listeners = 0;

// A stand-in for the focused element of the frame's document: the key's listeners read only its
// tag name, its type attribute and whether it is editable.
function targetOf(described: unknown): EventTarget | null {
  if (typeof described !== 'object' || described === null) return null;
  const { tagName, type, editable } = described as Record<string, unknown>;
  if (typeof tagName !== 'string') return null;
  const attribute = typeof type === 'string' ? type : null;
  return { tagName, isContentEditable: editable === true, getAttribute: (name: string) => (name === 'type' ? attribute : null) } as unknown as EventTarget;
}

function keyEvent(message: Record<string, unknown>): KeyboardEvent | null {
  const { key, code } = message;
  if (typeof key !== 'string') return null;
  const flag = (name: string) => message[name] === true;
  const event = new KeyboardEvent('keydown', {
    key,
    code: typeof code === 'string' ? code : '',
    ctrlKey: flag('ctrlKey'),
    shiftKey: flag('shiftKey'),
    altKey: flag('altKey'),
    metaKey: flag('metaKey'),
    repeat: flag('repeat'),
    cancelable: true,
  });
  Object.defineProperty(event, 'target', { value: targetOf(message.target) });
  return event;
}

/**
 * Listens to the key-downs or pointer moves that the module document in `frame` reports over the
 * frame protocol (only from the frame's window and the modules' origin), whatever document it
 * shows, also while one loads. The keys in `taken` (see FRAME_MESSAGES.keysTaken) are the
 * viewer's: the module neither acts on them nor lets them do their default. Returns the function
 * that stops listening.
 */
export function listenFrameEvents<K extends keyof FrameEventMap>(
  frame: HTMLIFrameElement,
  type: K,
  listener: (event: FrameEventMap[K], detail: FrameKeyDetail) => void,
  taken: readonly string[] = [],
): () => void {
  const by = `listener-${++listeners}`;
  const tellTaken = (keys: readonly string[]) => {
    if (type !== 'keydown' || taken.length === 0) return;
    try {
      postToFrame(frame.contentWindow, FRAME_MESSAGES.keysTaken, { by, keys });
    } catch {
      // No document to tell yet: the next one asks once it starts.
    }
  };
  const onMessage = (message: MessageEvent) => {
    if (frameMessage(message, frame.contentWindow, FRAME_MESSAGES.keysTaken)) return tellTaken(taken);
    const data = frameMessage(message, frame.contentWindow, MESSAGE_OF[type]);
    if (!data) return;
    const event = type === 'keydown' ? keyEvent(data) : new PointerEvent('pointermove');
    if (event) listener(event as FrameEventMap[K], { moduleHoldsEscape: data.holdsEscape === true });
  };
  window.addEventListener('message', onMessage);
  tellTaken(taken);
  return () => {
    window.removeEventListener('message', onMessage);
    tellTaken([]);
  };
}
