// The show's side of the presenter view: opening and closing the presenter window, and the
// messages between the two pages, which travel through the host's relay.
import { useEffect, useRef } from 'react';
import { presentRelay, presenterWindowClose, presenterWindowOpen, type Lesson } from '../../host/commands';
import { shellInternals } from '../../host/shell';
import type { Screen } from '../present/present-state';
import { RELAY_EVENT, type ForwardedKey, type RelayMessage } from './show-messages';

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

/** Handles a key pressed in the presenter view as if it had been pressed here. */
function replayKey(key: ForwardedKey): void {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
}

interface ShowLinkProps {
  linked: boolean;
  lesson: Lesson;
  index: number;
  screen: Screen;
  ended: boolean;
  startedAt: number;
}

/**
 * While the presenter window is open: tells the presenter view the show's state at every change
 * and whenever it asks, handles the keys pressed there as keys pressed here, and says when the
 * show is over.
 */
export function useShowLink({ linked, lesson, index, screen, ended, startedAt }: ShowLinkProps): void {
  const show = { lesson, index, screen, ended, startedAt };
  const latest = useRef(show);
  latest.current = show;

  useEffect(() => {
    if (!linked) return;
    const stop = listenRelay((message) => {
      if (message.from !== 'presenter') return;
      if ('hello' in message) sendRelay({ from: 'show', show: latest.current });
      else replayKey(message.key);
    });
    return () => {
      stop();
      sendRelay({ from: 'show', ended: true });
    };
  }, [linked]);

  useEffect(() => {
    if (linked) sendRelay({ from: 'show', show: { lesson, index, screen, ended, startedAt } });
  }, [linked, lesson, index, screen, ended, startedAt]);
}
