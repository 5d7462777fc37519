// The show's side of the presenter view: its state sent there, the keys pressed there handled here.
import { useEffect, useRef } from 'react';
import { listenRelay, sendRelay, type ForwardedKey, type ShowState } from '../../lib/show-relay';

/** Handles a key pressed in the presenter view as if it had been pressed here. */
function replayKey(key: ForwardedKey): void {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
}

/**
 * While the presenter window is open (`linked`): tells the presenter view the show's state at
 * every change and whenever it asks, handles the keys pressed there as keys pressed here, and
 * says when the show is over.
 */
export function useShowLink({ linked, lesson, index, screen, ended, startedAt }: ShowState & { linked: boolean }): void {
  const latest = useRef<ShowState>({ lesson, index, screen, ended, startedAt });
  latest.current = { lesson, index, screen, ended, startedAt };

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
