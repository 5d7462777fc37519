import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { exportPng } from '../../host/commands';
import { isInHost } from '../../host/shell';
import {
  EXPORT_REQUEST,
  dataUrlPayload,
  downloadDataUrl,
  exportFileName,
  isExportResult,
  type ExportResult,
} from './export-message';

export type ExportState = 'idle' | 'busy' | 'done' | 'fail' | 'cancelled';

/** How long the viewer waits for the module's image. */
export const EXPORT_TIMEOUT_MS = 10_000;
/** How long a finished export shows its outcome before the button returns to idle. */
export const RESULT_SHOWN_MS = 2_400;

/**
 * The export state machine of one viewer visit: asks the stage frame for a PNG, then saves it
 * through the host or, outside it, as a download. Results are taken from the current frame only.
 * `extras`, when given, returns a promise of further members of the request (the module's ink),
 * or null for the plain request, which is then posted at once.
 */
export function useFigureExport(
  animId: string | undefined,
  title: string | undefined,
  frameRef: RefObject<HTMLIFrameElement | null>,
  extras?: () => Promise<object> | null,
): { state: ExportState; start: () => void } {
  const [state, setState] = useState<ExportState>('idle');
  const timeout = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Bumped on every id change and on unmount, so that a late host reply for an earlier
  // module never lands on the button of the next one.
  const visit = useRef(0);
  const titleRef = useRef(title);
  titleRef.current = title;
  const extrasRef = useRef(extras);
  extrasRef.current = extras;

  const clearExportTimeout = () => {
    clearTimeout(timeout.current);
    timeout.current = undefined;
  };

  useEffect(() => {
    setState('idle');
    const current = ++visit.current;
    const settle = (next: ExportState) => {
      if (visit.current === current) setState(next);
    };

    const onMessage = (event: MessageEvent) => {
      if (!isExportResult(event, frameRef.current?.contentWindow)) return;
      const result = event.data as ExportResult;
      clearExportTimeout();
      if (result.ok === false || typeof result.dataUrl !== 'string' || result.dataUrl === '') return settle('fail');
      const fileName = exportFileName(titleRef.current, result.module);
      if (isInHost()) {
        exportPng(fileName, dataUrlPayload(result.dataUrl)).then(
          (path) => settle(path === '' ? 'cancelled' : 'done'),
          () => settle('fail'),
        );
        return;
      }
      try {
        downloadDataUrl(result.dataUrl, fileName);
        settle('done');
      } catch {
        settle('fail');
      }
    };

    window.addEventListener('message', onMessage);
    return () => {
      window.removeEventListener('message', onMessage);
      clearExportTimeout();
      visit.current++;
    };
  }, [animId, frameRef]);

  useEffect(() => {
    if (state !== 'done' && state !== 'fail' && state !== 'cancelled') return;
    const back = setTimeout(() => setState('idle'), RESULT_SHOWN_MS);
    return () => clearTimeout(back);
  }, [state]);

  const start = useCallback(() => {
    const frame = frameRef.current?.contentWindow;
    if (!frame) return;
    setState('busy');
    clearExportTimeout();
    timeout.current = setTimeout(() => {
      timeout.current = undefined;
      setState((s) => (s === 'busy' ? 'fail' : s));
    }, EXPORT_TIMEOUT_MS);
    const fail = () => {
      clearExportTimeout();
      setState('fail');
    };
    const post = (more: object | null) => {
      try {
        frame.postMessage({ type: EXPORT_REQUEST, ...more }, window.location.origin);
      } catch {
        // An origin that cannot be targeted (a document opened from disk), or extras that cannot
        // be sent: nothing will answer.
        fail();
      }
    };
    const pending = extrasRef.current?.() ?? null;
    if (!pending) return post(null);
    const current = visit.current;
    pending.then(
      (more) => {
        if (visit.current === current) post(more);
      },
      () => {
        if (visit.current === current) fail();
      },
    );
  }, [frameRef]);

  return { state, start };
}
