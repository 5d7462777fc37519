import { useEffect, type RefObject } from 'react';
import { PAGE_IDS } from '../../stores/app-store';
import { handleShortcut } from '../../lib/shortcuts';
import { listenFrameKeys } from '../../lib/frame-keys';

/** The shell's keys that a module never gets: presenting and the page keys. */
const SHELL_KEYS = ['F5', ...PAGE_IDS.map((_, i) => `Ctrl+${i + 1}`)];

/**
 * Gives the shell's shortcuts the keys pressed inside the stage frame (once the module has the
 * focus, the top document hears nothing). Escape goes to the shell only when the module does
 * not use it: neither a full screen or overlay to leave when it was pressed, nor a handler of
 * the module that cancelled it (closing a panel), nor the stage in full screen.
 */
export function useFrameShortcuts(frameRef: RefObject<HTMLIFrameElement | null>, animId: string): void {
  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    return listenFrameKeys(
      frame,
      (e, { moduleHoldsEscape }) => {
        if (e.key === 'Escape' && (moduleHoldsEscape || document.fullscreenElement != null)) return;
        handleShortcut(e);
      },
      SHELL_KEYS,
    );
  }, [frameRef, animId]);
}
