import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { toast } from 'sonner';
import { captureStageToClipboard, captureStageToFile, type PageRect } from '../../host/commands';
import { errorText } from '../../lib/error-text';
import { RESULT_SHOWN_MS } from './use-figure-export';

export type CaptureState = 'idle' | 'busy' | 'done' | 'fail' | 'cancelled';

export interface CaptureAction {
  state: CaptureState;
  /** The host's error text after a failure. */
  error: string;
  start: () => void;
}

const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

function pageRect(element: HTMLElement): PageRect {
  const r = element.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
}

/**
 * The two pictures of the stage the host takes, module and ink as on screen: "save" through the
 * save dialog, "copy" onto the clipboard. One runs at a time; `setClean(true)` asks the page to
 * hide what does not belong in the picture (the ink palette) until the host has taken it.
 */
export function useStageCapture(
  animId: string,
  title: string,
  stageRef: RefObject<HTMLElement | null>,
  setClean: (clean: boolean) => void,
): { save: CaptureAction; copy: CaptureAction } {
  const [save, setSave] = useState<{ state: CaptureState; error: string }>({ state: 'idle', error: '' });
  const [copy, setCopy] = useState<{ state: CaptureState; error: string }>({ state: 'idle', error: '' });
  const visit = useRef(0);
  const running = useRef(false);

  useEffect(() => {
    setSave({ state: 'idle', error: '' });
    setCopy({ state: 'idle', error: '' });
    const current = ++visit.current;
    return () => {
      if (visit.current === current) visit.current++;
    };
  }, [animId]);

  useBackToIdle(save.state, () => setSave({ state: 'idle', error: '' }));
  useBackToIdle(copy.state, () => setCopy({ state: 'idle', error: '' }));

  const run = useCallback(
    async (toClipboard: boolean) => {
      const stage = stageRef.current;
      if (!stage || running.current) return;
      running.current = true;
      const current = visit.current;
      const set = toClipboard ? setCopy : setSave;
      const settle = (state: CaptureState, error = '') => {
        if (visit.current === current) set({ state, error });
      };
      set({ state: 'busy', error: '' });
      setClean(true);
      try {
        // Two frames: the page without the palette has been laid out and painted.
        await nextFrame();
        await nextFrame();
        const rect = pageRect(stage);
        if (toClipboard) {
          await captureStageToClipboard(rect);
          settle('done');
          toast.success('已复制到剪贴板');
        } else {
          const path = await captureStageToFile(rect, `${title} 截图.png`);
          settle(path === '' ? 'cancelled' : 'done');
        }
      } catch (failure) {
        settle('fail', errorText(failure));
      } finally {
        running.current = false;
        setClean(false);
      }
    },
    [stageRef, title, setClean],
  );

  return {
    save: { ...save, start: useCallback(() => void run(false), [run]) },
    copy: { ...copy, start: useCallback(() => void run(true), [run]) },
  };
}

/** Returns a finished state ("done", "fail", "cancelled") to idle after the outcome has been shown. */
function useBackToIdle(state: CaptureState, reset: () => void) {
  const resetRef = useRef(reset);
  resetRef.current = reset;
  useEffect(() => {
    if (state !== 'done' && state !== 'fail' && state !== 'cancelled') return;
    const back = setTimeout(() => resetRef.current(), RESULT_SHOWN_MS);
    return () => clearTimeout(back);
  }, [state]);
}
