import { useEffect, type RefObject } from 'react';
import { handleShortcut } from '../../lib/shortcuts';
import { listenFrameKeys } from '../../lib/frame-keys';

/**
 * Reports whether the module in `frame` has a use for Escape right now: it (or the stage) is
 * in full screen, or it shows its fixed full-window overlay, which Escape leaves first.
 */
function moduleHoldsEscape(frame: HTMLIFrameElement): boolean {
  const doc = frame.contentDocument;
  return document.fullscreenElement != null || doc?.fullscreenElement != null || doc?.querySelector('.fixed') != null;
}

/**
 * Gives the shell's shortcuts the keys pressed inside the stage frame (once the module has the
 * focus, the top document hears nothing). Escape goes to the shell only when the module does
 * not use it: neither a full screen or overlay to leave when it was pressed, nor a handler of
 * the module that cancelled it (closing a panel).
 */
export function useFrameShortcuts(frameRef: RefObject<HTMLIFrameElement | null>, animId: string): void {
  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    let pending: ReturnType<typeof setTimeout> | undefined;
    const stop = listenFrameKeys(frame, (e) => {
      if (e.key !== 'Escape') return handleShortcut(e);
      if (moduleHoldsEscape(frame)) return;
      // The module's own handlers run after this capture-phase listener.
      pending = setTimeout(() => {
        if (!e.defaultPrevented) handleShortcut(e);
      });
    });
    return () => {
      stop();
      clearTimeout(pending);
    };
  }, [frameRef, animId]);
}
