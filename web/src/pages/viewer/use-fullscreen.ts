import { useCallback, useEffect, useState, type RefObject } from 'react';

/**
 * Tracks whether anything in the document is full screen (also a module inside its frame) and
 * toggles full screen of the given element. Refusals are ignored.
 */
export function useFullscreen(target: RefObject<HTMLElement | null>): { isFullscreen: boolean; toggle: () => void } {
  const [isFullscreen, setFullscreen] = useState(false);

  useEffect(() => {
    const sync = () => setFullscreen(document.fullscreenElement != null);
    document.addEventListener('fullscreenchange', sync);
    return () => document.removeEventListener('fullscreenchange', sync);
  }, []);

  const toggle = useCallback(() => {
    try {
      const request = document.fullscreenElement ? document.exitFullscreen() : target.current?.requestFullscreen();
      request?.catch(() => {});
    } catch {
      // An engine without the Fullscreen API.
    }
  }, [target]);

  return { isFullscreen, toggle };
}
