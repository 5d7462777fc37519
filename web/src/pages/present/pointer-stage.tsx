import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { FRAME_MESSAGES, frameMessage, postToFrame } from '../../lib/frame-protocol';
import type { PointerTool } from './present-keys';
import { stagePointOfFrame, zoomAfterWheel, zoomTransform, ZOOM_START, type Point } from './pointer-tools';

interface PointerStageProps {
  /** The pointer tool that is on, or null. */
  tool: PointerTool | null;
  /** The zoom holds still (ink is being drawn on the magnified stage). */
  frozen: boolean;
  /** The presenting stage, with its frames and layers. */
  children: ReactNode;
}

// The zoom magnifies the module frames and their ink alike (so strokes stay on their targets),
// but not the ink's palette nor the blank screens.
const ZOOMED =
  'contents [&_iframe]:origin-top-left [&_iframe]:[transform:var(--lf-zoom)] [&_[data-ink-layer]]:origin-top-left [&_[data-ink-layer]]:[transform:var(--lf-zoom)]';

// The laser and the spotlight lie over the ink (z-10) and under its palette (z-20), which stays
// usable; the strip, at the same z-index but later in the document, lies over them.
const OVER_INK = 'absolute inset-0 z-15';

/** A wheel event's turn in CSS pixels, whatever unit its engine counted in. */
function wheelPixels(event: WheelEvent): number {
  const unit = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 16 : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? window.innerHeight : 1;
  return event.deltaY * unit;
}

const isPoint = (m: Record<string, unknown>): m is Record<string, unknown> & Point => Number.isFinite(m.x) && Number.isFinite(m.y);

/**
 * The presenting stage under the pointer tools: the laser's dot and the spotlight over it (both
 * take the pointer, so nothing is clicked through), or the zoom, which magnifies the stage around
 * the pointer with a CSS transform while the module stays live beneath it. Over a module frame
 * the zoom learns the pointer from the frame's own messages, which the frame sends only while
 * the zoom is on. While ink is on the zoom holds still, so that a stroke lands where it is drawn.
 */
export function PointerStage({ tool, frozen, children }: PointerStageProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [at, setAt] = useState<Point | null>(null);
  const [factor, setFactor] = useState(ZOOM_START);
  const view = useRef({ at, factor, frozen });
  view.current = { at, factor, frozen };

  // Each zoom starts at its first factor.
  useEffect(() => {
    if (tool !== 'zoom') setFactor(ZOOM_START);
  }, [tool]);

  useEffect(() => {
    const box = boxRef.current;
    if (!tool || !box) return;
    const zoom = tool === 'zoom';
    const centre = () => ({ x: box.clientWidth / 2, y: box.clientHeight / 2 });
    const onMove = (e: PointerEvent) => {
      if (zoom && view.current.frozen) return;
      const r = box.getBoundingClientRect();
      setAt({ x: e.clientX - r.left, y: e.clientY - r.top });
    };
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      setFactor((f) => zoomAfterWheel(f, wheelPixels(e)));
    };
    const frames = [...box.querySelectorAll('iframe')];
    const tell = (frame: HTMLIFrameElement, on: boolean) => postToFrame(frame.contentWindow, FRAME_MESSAGES.followPointer, { on });
    // Each document a frame loads is told again.
    const onLoad = (e: Event) => tell(e.currentTarget as HTMLIFrameElement, true);
    const onMessage = (e: MessageEvent) => {
      for (const frame of frames) {
        const moved = frameMessage(e, frame.contentWindow, FRAME_MESSAGES.pointerAt);
        if (moved && isPoint(moved) && !view.current.frozen) {
          const { at: around, factor: f } = view.current;
          // Applied before the next pointer event reaches the frame, which the engine places
          // through the transform as it then is: a later transform would misplace that event.
          flushSync(() => setAt(stagePointOfFrame(moved, around ?? centre(), f)));
        }
        const wheel = frameMessage(e, frame.contentWindow, FRAME_MESSAGES.pointerWheel);
        if (wheel && Number.isFinite(wheel.deltaY)) setFactor((f) => zoomAfterWheel(f, wheel.deltaY as number));
      }
    };
    window.addEventListener('pointermove', onMove, true);
    if (zoom) {
      window.addEventListener('wheel', onWheel, { capture: true, passive: false });
      window.addEventListener('message', onMessage);
      for (const frame of frames) {
        tell(frame, true);
        frame.addEventListener('load', onLoad);
      }
    }
    return () => {
      window.removeEventListener('pointermove', onMove, true);
      if (!zoom) return;
      window.removeEventListener('wheel', onWheel, true);
      window.removeEventListener('message', onMessage);
      for (const frame of frames) {
        frame.removeEventListener('load', onLoad);
        tell(frame, false);
      }
    };
  }, [tool]);

  const box = boxRef.current;
  const point = at ?? (box ? { x: box.clientWidth / 2, y: box.clientHeight / 2 } : { x: 0, y: 0 });
  const style = tool === 'zoom' ? ({ '--lf-zoom': zoomTransform(point, factor) } as CSSProperties) : undefined;
  return (
    <div ref={boxRef} className="relative h-full w-full overflow-hidden" data-pointer-tool={tool ?? undefined} style={style}>
      <div className={tool === 'zoom' ? ZOOMED : 'contents'} data-zoom={tool === 'zoom' ? factor : undefined}>
        {children}
      </div>
      {tool === 'laser' && (
        <div data-testid="present-laser" className={`${OVER_INK} cursor-none`}>
          {at && (
            <span
              data-testid="present-laser-dot"
              className="pointer-events-none absolute size-4 -translate-1/2 rounded-full bg-red-500 shadow-[0_0_10px_5px_rgba(255,30,30,0.75)] ring-2 ring-white/80"
              style={{ left: at.x, top: at.y }}
            />
          )}
        </div>
      )}
      {tool === 'spotlight' && (
        <div
          data-testid="present-spotlight"
          className={OVER_INK}
          style={{
            background: `radial-gradient(circle 16vmin at ${point.x}px ${point.y}px, transparent calc(16vmin - 1px), rgba(0, 0, 0, 0.78) 16vmin)`,
          }}
        />
      )}
    </div>
  );
}
