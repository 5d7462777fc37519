import { useCallback, useRef, useState } from 'react';
import { useContentBox } from '../../ink/content-box';
import { InkOverlay } from '../../ink/ink-overlay';
import { blankScreenKey, lessonSheetKey } from '../../ink/ink-store';
import { InkToggle, useInkControl } from '../../ink/ink-toggle';
import { sheetColour } from '../../stores/lesson-sheets';
import type { PresentSession } from '../../stores/present-store';
import { Presenter, type StageShown } from './presenter';

/**
 * The presenter with ink: the "批注" toggle on the strip, key I, each module's own ink, and the
 * lesson's sheets and its black and white screens with ink of their own (no module's ink shows
 * on them).
 */
export function PresenterWithInk({ session }: { session: PresentSession }) {
  const rootRef = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState<StageShown>({ item: '', index: 0, screen: 'show' });
  const lessonName = session.lesson.name;
  const inkKey = useCallback(
    ({ item, index, screen }: StageShown) => {
      if (screen !== 'show') return blankScreenKey(lessonName, screen);
      return sheetColour(item) ? lessonSheetKey(lessonName, index) : item;
    },
    [lessonName],
  );
  // The stage's frames stay for the whole lesson; only the shown module changes.
  const ink = useInkControl(rootRef, inkKey(shown), session);
  const box = useContentBox(() => rootRef.current?.querySelector<HTMLIFrameElement>('iframe[data-shown="true"]'), shown.item);
  return (
    <div ref={rootRef} className="contents">
      <Presenter
        session={session}
        onModule={setShown}
        stripControls={<InkToggle on={ink.inkOn} onToggle={ink.toggle} />}
        stageLayers={(now) => {
          const key = inkKey(now);
          const onModule = now.screen === 'show' && !sheetColour(now.item);
          return <InkOverlay key={key} inkKey={key} active={ink.inkOn} box={onModule ? box : null} />;
        }}
      />
    </div>
  );
}
