import { useEffect, type RefObject } from 'react';
import { FRAME_MESSAGES, frameMessage, postToFrame } from '../../lib/frame-protocol';

const { stageFullscreen: STAGE_FULLSCREEN } = FRAME_MESSAGES;

/**
 * Keeps the module in `frameRef` told (`{ on }`) whether `stageRef` is full screen (also a module loaded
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
      postToFrame(frame.contentWindow, STAGE_FULLSCREEN, { on: told });
    };
    const retell = () => {
      told = false;
      tell();
    };
    const answer = (event: MessageEvent) => {
      const message = frameMessage(event, frame.contentWindow, STAGE_FULLSCREEN);
      if (message?.on === false && isOn()) document.exitFullscreen().catch(() => {});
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
