// What the show (the main window) and the presenter view (the presenter window) tell each other
// through the host's relay, and opening and closing the presenter window.
import { presentRelay, presenterWindowClose, presenterWindowOpen, type Lesson } from '../host/commands';
import { shellInternals } from '../host/shell';

/** The event the host delivers relayed messages as. */
export const RELAY_EVENT = 'present://relay';

/** What the audience sees: the module, or a black or white screen instead. */
export type Screen = 'show' | 'black' | 'white';

/** The show as the presenter view needs it. */
export interface ShowState {
  lesson: Lesson;
  index: number;
  screen: Screen;
  ended: boolean;
  /** When the show began, in milliseconds since the epoch. */
  startedAt: number;
}

/** A key pressed in the presenter view, for the show to handle as its own. */
export interface ForwardedKey {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type RelayMessage =
  | { from: 'show'; show: ShowState }
  | { from: 'show'; ended: true }
  | { from: 'presenter'; hello: true }
  | { from: 'presenter'; key: ForwardedKey };

/** The key of a key-down as the presenter view forwards it. */
export function forwardedKey(event: ForwardedKey): ForwardedKey {
  const { key, code, ctrlKey, altKey, shiftKey, metaKey } = event;
  return { key, code, ctrlKey, altKey, shiftKey, metaKey };
}

/** A key with no modifier, as the presenter view's buttons send them. */
export const plainKey = (key: string): ForwardedKey => ({ key, code: '', ctrlKey: false, altKey: false, shiftKey: false, metaKey: false });

/** Opens the presenter window when the desktop has a second screen; false otherwise and outside the host. */
export async function openPresenterWindow(): Promise<boolean> {
  if (!shellInternals()) return false;
  try {
    return await presenterWindowOpen();
  } catch {
    return false; // the show still runs, on one screen
  }
}

export function closePresenterWindow(): void {
  if (shellInternals()) void presenterWindowClose().catch(() => {});
}

/** Calls `handler` with every relayed message until the returned function is called. */
export function listenRelay(handler: (message: RelayMessage) => void): () => void {
  const shell = shellInternals();
  if (!shell) return () => {};
  let unlisten: (() => void) | null = null;
  let stopped = false;
  void shell.event.listen<RelayMessage>(RELAY_EVENT, (event) => handler(event.payload)).then((stop) => {
    if (stopped) stop();
    else unlisten = stop;
  });
  return () => {
    stopped = true;
    unlisten?.();
  };
}

export function sendRelay(message: RelayMessage): void {
  if (shellInternals()) void presentRelay(message).catch(() => {});
}
