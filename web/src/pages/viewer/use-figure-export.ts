import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { exportPng } from '../../host/commands';
import { isInHost } from '../../host/shell';
import { FRAME_MESSAGES, frameMessage, postToFrame, type ExportStatus } from '../../lib/frame-protocol';
import { downloadPng, exportFileName } from './export-message';

export type ExportState = 'idle' | 'busy' | 'done' | 'fail' | 'cancelled';

/** How long the viewer waits for the module's image. */
export const EXPORT_TIMEOUT_MS = 10_000;
/** How long a finished export shows its outcome before the button returns to idle. */
export const RESULT_SHOWN_MS = 2_400;

const { exportPng: REQUEST, exportPngResult: RESULT, exportRelay: RELAY, exportAsk: ASK, exportDone: DONE } = FRAME_MESSAGES;

/** What the chart's own button is told when the export it asked for ends. */
const STATUS_OF: Partial<Record<ExportState, ExportStatus>> = { done: 'saved', cancelled: 'cancelled', fail: 'failed' };

/**
 * The export state machine of one viewer visit: asks the stage frame for a PNG, then saves its
 * bytes through the host or, outside it, as a download, under the title. The chart's own export
 * button asks for the same export (the frame tells the viewer with an "ask" message and hears
 * how it ended), so both give the same picture, name and dialog. A result is taken only from
 * the current frame and only for a request the viewer made; any other is ignored.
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
  // A request is out and its result not yet in.
  const awaiting = useRef(false);
  // The chart's own button asked for the export that is running.
  const askedByFrame = useRef(false);
  const titleRef = useRef(title);
  titleRef.current = title;
  const extrasRef = useRef(extras);
  extrasRef.current = extras;

  const clearExportTimeout = () => {
    clearTimeout(timeout.current);
    timeout.current = undefined;
  };

  const start = useCallback(() => {
    const frame = frameRef.current?.contentWindow;
    if (!frame) return;
    setState('busy');
    awaiting.current = true;
    clearExportTimeout();
    timeout.current = setTimeout(() => {
      timeout.current = undefined;
      setState((s) => (s === 'busy' ? 'fail' : s));
    }, EXPORT_TIMEOUT_MS);
    const fail = () => {
      clearExportTimeout();
      awaiting.current = false;
      setState('fail');
    };
    const post = (more: object | null) => {
      try {
        postToFrame(frame, REQUEST, more ?? {});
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
  const startRef = useRef(start);
  startRef.current = start;

  useEffect(() => {
    setState('idle');
    awaiting.current = false;
    askedByFrame.current = false;
    const current = ++visit.current;
    const settle = (next: ExportState) => {
      if (visit.current === current) setState(next);
    };

    const save = (png: ArrayBuffer, module: unknown) => {
      const fileName = exportFileName(titleRef.current, typeof module === 'string' ? module : undefined);
      if (isInHost()) {
        exportPng(fileName, new Uint8Array(png)).then(
          (path) => settle(path === '' ? 'cancelled' : 'done'),
          () => settle('fail'),
        );
        return;
      }
      try {
        downloadPng(png, fileName);
        settle('done');
      } catch {
        settle('fail');
      }
    };

    const onMessage = (event: MessageEvent) => {
      const frame = frameRef.current?.contentWindow;
      if (frameMessage(event, frame, RELAY)) return postToFrame(frame, RELAY);
      if (frameMessage(event, frame, ASK)) {
        askedByFrame.current = true;
        if (!awaiting.current) startRef.current();
        return;
      }
      const result = frameMessage(event, frame, RESULT);
      if (!result || !awaiting.current) return;
      awaiting.current = false;
      clearExportTimeout();
      const { ok, png, module } = result;
      if (ok !== true || !(png instanceof ArrayBuffer) || png.byteLength === 0) return settle('fail');
      save(png, module);
    };

    window.addEventListener('message', onMessage);
    return () => {
      window.removeEventListener('message', onMessage);
      clearExportTimeout();
      visit.current++;
    };
  }, [animId, frameRef]);

  // Tells the chart's button how the export it asked for ended.
  useEffect(() => {
    const status = STATUS_OF[state];
    if (!status || !askedByFrame.current) return;
    askedByFrame.current = false;
    postToFrame(frameRef.current?.contentWindow, DONE, { status });
  }, [state, frameRef]);

  useEffect(() => {
    if (state !== 'done' && state !== 'fail' && state !== 'cancelled') return;
    const back = setTimeout(() => setState('idle'), RESULT_SHOWN_MS);
    return () => clearTimeout(back);
  }, [state]);

  return { state, start };
}
