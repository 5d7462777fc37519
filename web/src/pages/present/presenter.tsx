import { useCallback, useEffect, useReducer, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { ChevronLeft, ChevronRight, X } from 'lucide-react';
import { Button } from '../../components/ui/button';
import { listenFrameEvents } from '../../lib/frame-events';
import { listenFrameKeys } from '../../lib/frame-keys';
import { findAnim } from '../../registry/lookup';
import { SHEET_TITLES, sheetColour } from '../../stores/lesson-sheets';
import { recordRecent } from '../../stores/preferences';
import { noteShown, stopPresenting, type PresentSession } from '../../stores/present-store';
import { PointerStage } from './pointer-stage';
import { pointerToolAfter } from './pointer-tools';
import { PRESENT_KEYS, presentAction, type PointerTool, type PresenterKey } from './present-keys';
import { PresentKeysHelp } from './present-keys-help';
import { initialPresent, presentReduce, type PresentState, type Screen } from './present-state';
import { PresentingStage } from './presenting-stage';
import { closePresenterWindow, openPresenterWindow } from '../../lib/show-relay';
import { useShowLink } from './show-link';

/** How long the strip stays after the pointer stops. */
const STRIP_MS = 2000;

/** What the stage shows: the lesson's item at `index` (a module id or a sheet) and the screen over it. */
export interface StageShown {
  item: string;
  index: number;
  screen: Screen;
}

interface PresenterProps {
  session: PresentSession;
  /** Further controls for the strip, placed before "结束放映". */
  stripControls?: ReactNode;
  /** Further layers over the stage (for example the ink) for what it shows: drawn above a sheet
   * and above a black or white screen, which hides the module. */
  stageLayers?: (shown: StageShown) => ReactNode;
  /** Told what the stage shows, at first and on every change. */
  onModule?: (shown: StageShown) => void;
  /** Ink is on: the digits are the ink's, not a number to go to. */
  inkOn?: boolean;
}

type Reduced = PresentState & { left: boolean; pointer: PointerTool | null };

function reduce(state: Reduced, action: PresenterKey): Reduced {
  if (state.left) return state;
  const pointer = pointerToolAfter(state.pointer, action);
  if (pointer !== undefined) return { ...state, pointer };
  if (action.type === 'pointer') return state;
  const next = presentReduce(state, action);
  return next === 'leave' ? { ...state, left: true } : { ...next, left: false, pointer: state.pointer };
}

/**
 * The event the host sends the page, cancelable, when Esc is pressed while the page is in full
 * screen; the host leaves full screen unless it is cancelled.
 */
const HOST_ESCAPE = 'lumifa-fullscreen-escape';

/**
 * Presents a lesson full screen: one module at a time, the presenting keys wherever the focus is
 * (also inside a module's frame), black and white screens, the pointer tools, the strip and the
 * end slide.
 */
export function Presenter({ session, stripControls, stageLayers, onModule, inkOn = false }: PresenterProps) {
  const { lesson } = session;
  const rootRef = useRef<HTMLDivElement>(null);
  const [state, dispatch] = useReducer(reduce, {
    ...initialPresent(lesson.modules.length, session.start),
    left: false,
    pointer: null,
  });
  const current = useRef({ inkOn, pointer: state.pointer });
  current.current = { inkOn, pointer: state.pointer };
  const [stripShown, setStripShown] = useState(true);
  const record = findAnim(lesson.modules[state.index]);
  const sheet = sheetColour(lesson.modules[state.index] ?? '');

  // Full screen while presenting; leaving full screen (the engine's own Escape) ends presenting.
  // With a second screen the presenter window opens on this screen and the window goes full
  // screen on the other.
  const [linked, setLinked] = useState(false);
  const [startedAt] = useState(() => Date.now());
  useEffect(() => {
    const root = rootRef.current;
    let entered = false;
    let gone = false;
    const sync = () => {
      if (document.fullscreenElement) entered = true;
      else if (entered) dispatch({ type: 'leave' });
    };
    document.addEventListener('fullscreenchange', sync);
    // Asked first and not awaited: the host moves the window before the full-screen request
    // reaches it, and the request still comes with the key press or click that began the show.
    const opening = openPresenterWindow();
    root?.requestFullscreen?.().catch(() => {}); // refused: present inside the window
    void opening.then((opened) => !gone && setLinked(opened));
    return () => {
      gone = true;
      document.removeEventListener('fullscreenchange', sync);
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      closePresenterWindow();
    };
  }, []);
  useShowLink({ linked, lesson, index: state.index, screen: state.screen, ended: state.ended, startedAt });

  const shownId = lesson.modules[state.index];
  useEffect(() => {
    if (shownId !== undefined) noteShown(shownId);
  }, [shownId]);
  useEffect(() => {
    if (shownId !== undefined) onModule?.({ item: shownId, index: state.index, screen: state.screen });
  }, [shownId, state.index, state.screen, onModule]);

  useEffect(() => {
    if (state.left) stopPresenting();
  }, [state.left]);

  // Esc in full screen reaches the page as the host's event: a pointer tool that is on takes it.
  useEffect(() => {
    const onEscape = (event: Event) => {
      if (current.current.pointer === null) return;
      event.preventDefault();
      dispatch({ type: 'leave' });
    };
    window.addEventListener(HOST_ESCAPE, onEscape);
    return () => window.removeEventListener(HOST_ESCAPE, onEscape);
  }, []);

  const onKey = useCallback((event: KeyboardEvent) => {
    const action = presentAction(event, current.current.inkOn);
    if (!action) return;
    event.preventDefault();
    event.stopPropagation();
    // Rendered at once: a key from inside a module's frame would otherwise wait for a scheduled render.
    flushSync(() => dispatch(action));
  }, []);

  // The strip shows while the pointer moves and hides STRIP_MS after it stops.
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const onPointer = useCallback(() => {
    setStripShown(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setStripShown(false), STRIP_MS);
  }, []);

  // Keys and pointer moves from the top document and from both stage frames.
  useEffect(() => {
    const frames = [...(rootRef.current?.querySelectorAll('iframe') ?? [])];
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointermove', onPointer, true);
    const stops = frames.flatMap((frame) => [listenFrameKeys(frame, onKey, PRESENT_KEYS), listenFrameEvents(frame, 'pointermove', onPointer)]);
    onPointer();
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointermove', onPointer, true);
      for (const stop of stops) stop();
      clearTimeout(timer.current);
    };
  }, [onKey, onPointer]);

  const onShown = useCallback((index: number) => {
    if (sheetColour(lesson.modules[index]) === null) void recordRecent(lesson.modules[index]);
  }, [lesson]);

  return (
    <div ref={rootRef} className="fixed inset-0 z-50 flex flex-col bg-background text-foreground" data-testid="presenter">
      <div className="min-h-0 flex-1">
        <PointerStage tool={state.pointer} frozen={inkOn}>
        <PresentingStage ids={lesson.modules} index={state.index} onShown={onShown}>
          {sheet && <div data-testid="present-sheet" data-sheet={sheet} className={`absolute inset-0 ${sheet === 'black' ? 'bg-black' : 'bg-white'}`} />}
          {state.screen !== 'show' && (
            <div data-testid="present-blank" data-screen={state.screen} className={`absolute inset-0 ${state.screen === 'black' ? 'bg-black' : 'bg-white'}`} />
          )}
          {shownId !== undefined && !state.ended && stageLayers?.({ item: shownId, index: state.index, screen: state.screen })}
          {state.ended && (
            <div data-testid="present-end" className="absolute inset-0 flex flex-col items-center justify-center gap-3 bg-background">
              <p className="text-3xl font-semibold">本节课结束</p>
              <p className="text-lg text-muted-foreground">{lesson.name}</p>
            </div>
          )}
          {state.typed !== '' && (
            <div className="absolute top-4 right-4 rounded-md bg-popover px-3 py-1.5 text-lg font-semibold text-popover-foreground shadow-md">
              转到 {state.typed}
            </div>
          )}
        </PresentingStage>
        </PointerStage>
      </div>
      {/* Below the stage, not over it: the strip never covers a module's own controls. */}
      <div
        data-testid="present-strip"
        data-shown={stripShown}
        className={`flex shrink-0 items-center gap-2 border-t bg-background/90 px-3 py-1.5 text-sm transition-opacity ${stripShown ? 'opacity-100' : 'pointer-events-none opacity-0'}`}
      >
        <span className="min-w-0 flex-1 truncate">
          {state.index + 1} / {lesson.modules.length} · {state.ended ? '本节课结束' : (record?.title ?? (sheet ? SHEET_TITLES[sheet] : ''))}
        </span>
        <Button variant="ghost" onClick={() => dispatch({ type: 'previous' })}>
          <ChevronLeft />
          上一个
        </Button>
        <Button variant="ghost" onClick={() => dispatch({ type: 'next' })}>
          下一个
          <ChevronRight />
        </Button>
        {stripControls}
        <PresentKeysHelp />
        <Button variant="ghost" onClick={() => dispatch({ type: 'leave' })}>
          <X />
          结束放映
        </Button>
      </div>
    </div>
  );
}
