// The charts' saved label positions (保存位置), kept by the catalogue for the module frames: a
// module document runs on an origin of its own, whose storage is not the one its positions were
// saved in. Each frame gets and keeps only the positions of the module the catalogue shows in it,
// under the key charts always used.
import { moduleOrigin } from '../registry/lookup';
import { FRAME_MESSAGES, frameMessage, postToFrame } from './frame-protocol';

const STORE_PREFIX = 'lf-labels:';

/** The id of the module that `frame` was given to show, or null for a frame of anything else. */
function moduleOf(frame: HTMLIFrameElement): string | null {
  try {
    const url = new URL(frame.src);
    const match = /^\/animations\/([a-z0-9-]+)\/index\.html$/.exec(url.pathname);
    return url.origin === moduleOrigin() && match ? match[1] : null;
  } catch {
    return null;
  }
}

function read(key: string): object | null {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(key) ?? 'null');
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

function write(key: string, store: unknown): void {
  try {
    if (store === null) localStorage.removeItem(key);
    else if (typeof store === 'object' && !Array.isArray(store)) localStorage.setItem(key, JSON.stringify(store));
  } catch {
    // Storage unavailable: the positions live for this visit only.
  }
}

/** Answers every module frame's questions about its label positions. Returns the function that stops. */
export function keepFrameLabels(): () => void {
  const onMessage = (event: MessageEvent) => {
    const frame = [...document.querySelectorAll('iframe')].find((f) => f.contentWindow !== null && f.contentWindow === event.source);
    const id = frame && moduleOf(frame);
    if (!frame || !id) return;
    const key = STORE_PREFIX + id;
    if (frameMessage(event, frame.contentWindow, FRAME_MESSAGES.labelsAsk)) {
      postToFrame(frame.contentWindow, FRAME_MESSAGES.labels, { store: read(key) });
      return;
    }
    const save = frameMessage(event, frame.contentWindow, FRAME_MESSAGES.labelsSave);
    if (save) write(key, save.store);
  };
  window.addEventListener('message', onMessage);
  return () => window.removeEventListener('message', onMessage);
}
