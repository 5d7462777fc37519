import { useEffect, type RefObject } from 'react';

/**
 * Between the viewer and its module: `{ type, on }` tells the module whether the stage is full
 * screen (it then shows its own full-screen layout); the module sends `{ type, on: false }` when
 * its own button or Escape leaves that layout, and the stage leaves full screen with it.
 */
export const STAGE_FULLSCREEN = 'lf-stage-fullscreen';

/**
 * Keeps the module in `frameRef` told whether `stageRef` is full screen (also a module loaded
 * while it is), and ends the stage's full screen when the module asks to leave it.
 */
export function useStageFullscreen(
  stageRef: RefObject<HTMLElement | null>,
  frameRef: RefObject<HTMLIFrameElement | null>,
  animId: string,
): void {
  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    const isOn = () => stageRef.current != null && document.fullscreenElement === stageRef.current;
    let told = false;
    const tell = () => {
      if (!isOn() && !told) return;
      told = isOn();
      frame.contentWindow?.postMessage({ type: STAGE_FULLSCREEN, on: told }, window.location.origin);
    };
    const retell = () => {
      told = false;
      tell();
    };
    const answer = (event: MessageEvent) => {
      const data: unknown = event.data;
      if (event.source !== frame.contentWindow || typeof data !== 'object' || data === null) return;
      const { type, on } = data as { type?: unknown; on?: unknown };
      if (type === STAGE_FULLSCREEN && on === false && isOn()) document.exitFullscreen().catch(() => {});
    };
    document.addEventListener('fullscreenchange', tell);
    frame.addEventListener('load', retell);
    window.addEventListener('message', answer);
    return () => {
      document.removeEventListener('fullscreenchange', tell);
      frame.removeEventListener('load', retell);
      window.removeEventListener('message', answer);
    };
  }, [stageRef, frameRef, animId]);
}
