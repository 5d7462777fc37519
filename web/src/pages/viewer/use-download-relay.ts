import { useEffect, type RefObject } from 'react';
import { shellInternals } from '../../host/shell';

/** The host's event with the outcome of a download that a page started. */
export const DOWNLOAD_EVENT = 'shell://download';
/** A module asks with it whether the outcome of its downloads will follow; the answer is the same. */
export const DOWNLOAD_RELAY = 'lf-download-relay';
/** Carries one outcome to the module: {name, status: "saved" | "cancelled" | "failed"}. */
export const DOWNLOAD_RESULT = 'lf-download-result';

interface DownloadOutcome {
  name?: string;
  status?: string;
}

/**
 * Inside the host, a download saves a file through the save dialog and only the host knows how
 * it ended. This answers the stage frame's question whether the outcome will follow, and forwards
 * each outcome, so that a module's own download button reports only what happened.
 */
export function useDownloadRelay(frameRef: RefObject<HTMLIFrameElement | null>, animId: string): void {
  useEffect(() => {
    const shell = shellInternals();
    const frame = frameRef.current;
    if (!shell || !frame) return;
    const post = (message: object) => frame.contentWindow?.postMessage(message, window.location.origin);
    const answer = (event: MessageEvent) => {
      const data: unknown = event.data;
      if (event.source !== frame.contentWindow || typeof data !== 'object' || data === null) return;
      if ((data as { type?: unknown }).type === DOWNLOAD_RELAY) post({ type: DOWNLOAD_RELAY });
    };
    window.addEventListener('message', answer);
    let alive = true;
    let unlisten: (() => void) | undefined;
    shell.event
      .listen<DownloadOutcome>(DOWNLOAD_EVENT, ({ payload }) => {
        post({ type: DOWNLOAD_RESULT, name: payload?.name, status: payload?.status });
      })
      .then((stop) => (alive ? (unlisten = stop) : stop()), () => {});
    return () => {
      alive = false;
      window.removeEventListener('message', answer);
      unlisten?.();
    };
  }, [frameRef, animId]);
}
