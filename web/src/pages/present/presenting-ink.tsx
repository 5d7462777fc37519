import { useCallback, useMemo, useRef, useState } from 'react';
import { useContentBox } from '../../ink/content-box';
import { InkOverlay } from '../../ink/ink-overlay';
import { lessonPageKey } from '../../ink/ink-store';
import { InkToggle, useInkControl } from '../../ink/ink-toggle';
import { useLessonInk } from '../../ink/lesson-ink';
import { sheetColour } from '../../stores/lesson-sheets';
import type { PresentSession } from '../../stores/present-store';
import { Presenter, type StageShown } from './presenter';

/** The lesson's page of ink for what the stage shows: a blank screen, a sheet or a module. */
function pageOf({ item, index, screen }: StageShown): string {
  if (screen !== 'show') return screen;
  return sheetColour(item) ? `sheet ${index}` : item;
}

/**
 * The presenter with ink: the "批注" toggle on the strip, key I, and the lesson's own ink on each
 * module, each sheet and each blank screen (no module's ink shows on a sheet or a blank screen),
 * kept across restarts unless the lesson turns that off.
 */
export function PresenterWithInk({ session }: { session: PresentSession }) {
  const rootRef = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState<StageShown>({ item: '', index: 0, screen: 'show' });
  const { lesson } = session;
  const inkKey = useCallback((now: StageShown) => lessonPageKey(lesson.name, pageOf(now)), [lesson.name]);
  const pages = useMemo(() => {
    const items = lesson.modules.map((item, index) => pageOf({ item, index, screen: 'show' }));
    return [...new Set([...items, 'black', 'white'])];
  }, [lesson.modules]);
  useLessonInk(lesson.name, pages, lesson.keepInk !== false);
  // The stage's frames stay for the whole lesson; only the shown module changes.
  const ink = useInkControl(rootRef, inkKey(shown), session);
  const box = useContentBox(() => rootRef.current?.querySelector<HTMLIFrameElement>('iframe[data-shown="true"]'), shown.item);
  return (
    <div ref={rootRef} className="contents">
      <Presenter
        session={session}
        onModule={setShown}
        inkOn={ink.inkOn}
        stripControls={<InkToggle on={ink.inkOn} onToggle={ink.toggle} />}
        stageLayers={(now) => {
          const key = inkKey(now);
          if (now.screen !== 'show' || sheetColour(now.item)) return <InkOverlay key={key} inkKey={key} active={ink.inkOn} box={null} />;
          // A module's ink waits for the module's box, so that it never shows in another place first.
          const known = now.item === shown.item ? box : null;
          return known && <InkOverlay key={key} inkKey={key} active={ink.inkOn} box={known} />;
        }}
      />
    </div>
  );
}
