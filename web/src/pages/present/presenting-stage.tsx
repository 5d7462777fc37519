import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { FRAME_MESSAGES, postToFrame } from '../../lib/frame-protocol';
import { animDocUrl, findAnim } from '../../registry/lookup';
import { sheetColour } from '../../stores/lesson-sheets';

interface Slot {
  id: string | null;
  loaded: boolean;
}

interface PresentingStageProps {
  /** The lesson's items in showing order: module ids and sheets (which load nothing: the
   * presenter covers the stage with the sheet). */
  ids: readonly string[];
  /** The module to show. */
  index: number;
  /** Called once, as it happens, each time a module becomes the visible one. */
  onShown?: (index: number, preloaded: boolean) => void;
  /** Layers drawn over the modules (blank screens, ink, the end slide), filling the stage. */
  children?: ReactNode;
}

/** How long after the shown module has loaded or been swapped in the next one starts loading. */
const PRELOAD_DELAY_MS = 400;

// Once the frame that shows a module has been painted (a task queued from an animation frame runs
// after that frame's paint): marks it for the transition benchmark, then runs `then`.
function afterShown(index: number, preloaded: boolean, then: () => void) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      performance.mark('present:shown', { detail: { index, preloaded } });
      then();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * The presenting stage: the shown module fills it, and the next module of the lesson is loaded
 * ahead in one hidden frame once the shown one has loaded, so that "next" only swaps the two.
 * Both frames are layers of their own and the hidden one is only transparent (and inert), so it
 * is painted while hidden and the swap is a change of opacity, not a first paint.
 * The two frames never move in the document (moving a frame reloads it); they only change which
 * one is visible and what each one loads. Other modules are loaded in the visible frame.
 */
// The module at `at` of the lesson's items; null for a sheet or past the end.
const moduleAt = (ids: readonly string[], at: number) => (ids[at] !== undefined && sheetColour(ids[at]) === null ? ids[at] : null);

export function PresentingStage({ ids, index, onShown, children }: PresentingStageProps) {
  const [slots, setSlots] = useState<[Slot, Slot]>([{ id: moduleAt(ids, index), loaded: false }, { id: null, loaded: false }]);
  const [visible, setVisible] = useState<0 | 1>(0);
  const shownIndex = useRef<number | null>(null);
  const frames = useRef<(HTMLIFrameElement | null)[]>([null, null]);
  // A module loaded ahead is told `on: false` once it has loaded and stops its animations, so that
  // it does not take the machine from the one shown; it is told `on: true` after the frame that
  // shows it has been painted, so that the swap itself only shows the picture it already drew.
  const tell = (n: 0 | 1, on: boolean) => postToFrame(frames.current[n]?.contentWindow, FRAME_MESSAGES.frameShown, { on });
  const hidden = visible === 0 ? 1 : 0;
  // The module to show; null on a sheet, which leaves both frames as they are.
  const target = moduleAt(ids, index);

  const setSlot = (n: 0 | 1, slot: Slot) => setSlots((s) => (n === 0 ? [slot, s[1]] : [s[0], slot]));

  // Show the module: swap when the hidden frame holds it, otherwise load it in the visible frame.
  // Before the paint, so that the frame painted after a key press already shows the swap.
  useLayoutEffect(() => {
    if (shownIndex.current === index) return;
    shownIndex.current = index;
    if (target === null) {
      onShown?.(index, false);
      return;
    }
    const preloaded = slots[visible].id !== target && slots[hidden].id === target;
    if (preloaded) {
      setVisible(hidden);
      tell(visible, false);
    } else if (slots[visible].id !== target) setSlot(visible, { id: target, loaded: false });
    onShown?.(index, preloaded);
    afterShown(index, preloaded, () => {
      if (preloaded) tell(hidden, true);
    });
    // Only the index decides; the slots are read as they are at that moment.
  }, [index]);

  // Once the shown module has loaded, load the next one in the hidden frame, a moment later: both
  // frames share one main thread, and a module that starts loading would hold up the paint that
  // shows the swap.
  // On a sheet nothing loads in the visible frame: the next module is loaded ahead all the same.
  const next = moduleAt(ids, index + 1);
  const settled = target === null || (slots[visible].id === target && slots[visible].loaded);
  useEffect(() => {
    if (!settled || next === null || slots[hidden].id === next) return;
    const timer = setTimeout(() => setSlot(hidden, { id: next, loaded: false }), PRELOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, [slots, hidden, settled, next]);

  return (
    <div className="relative h-full w-full overflow-hidden bg-background" data-testid="present-stage">
      {slots.map((slot, n) => {
        const record = slot.id ? findAnim(slot.id) : undefined;
        const shown = n === visible;
        return (
          <iframe
            key={n}
            ref={(frame) => {
              frames.current[n] = frame;
            }}
            src={slot.id ? animDocUrl(slot.id) : undefined}
            title={record?.title ?? ''}
            data-anim-id={slot.id ?? undefined}
            data-shown={shown}
            inert={!shown}
            tabIndex={shown ? 0 : -1}
            allowFullScreen
            onLoad={(event) => {
              if (!slot.id) return;
              // Every module of the lesson, the one loaded ahead too, lays itself out for the class.
              postToFrame(event.currentTarget.contentWindow, FRAME_MESSAGES.presenting, { on: true });
              if (!shown) tell(n as 0 | 1, false);
              setSlot(n as 0 | 1, { id: slot.id, loaded: true });
            }}
            className={`absolute inset-0 block h-full w-full border-0 will-change-[opacity] ${shown ? '' : 'pointer-events-none opacity-0'}`}
          />
        );
      })}
      {children}
    </div>
  );
}
