import { useCallback, useRef, useState } from 'react';
import { useContentBox } from '../../ink/content-box';
import { InkOverlay } from '../../ink/ink-overlay';
import { blankScreenKey } from '../../ink/ink-store';
import { InkToggle, useInkControl } from '../../ink/ink-toggle';
import type { PresentSession } from '../../stores/present-store';
import type { Screen } from './present-state';
import { Presenter } from './presenter';

/**
 * The presenter with ink: the "批注" toggle on the strip, key I, each module's own ink, and the
 * black and white screens as sheets with ink of their own (no module's ink shows on them).
 */
export function PresenterWithInk({ session }: { session: PresentSession }) {
  const rootRef = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState({ moduleId: '', screen: 'show' as Screen });
  const inkKey = useCallback(
    (moduleId: string, screen: Screen) => (screen === 'show' ? moduleId : blankScreenKey(session.lesson.name, screen)),
    [session.lesson.name],
  );
  const onModule = useCallback((moduleId: string, screen: Screen) => setShown({ moduleId, screen }), []);
  // The stage's frames stay for the whole lesson; only the shown module changes.
  const ink = useInkControl(rootRef, inkKey(shown.moduleId, shown.screen), session);
  const box = useContentBox(() => rootRef.current?.querySelector<HTMLIFrameElement>('iframe[data-shown="true"]'), shown.moduleId);
  return (
    <div ref={rootRef} className="contents">
      <Presenter
        session={session}
        onModule={onModule}
        stripControls={<InkToggle on={ink.inkOn} onToggle={ink.toggle} />}
        stageLayers={(moduleId, screen) => {
          const key = inkKey(moduleId, screen);
          return <InkOverlay key={key} inkKey={key} active={ink.inkOn} box={screen === 'show' ? box : null} />;
        }}
      />
    </div>
  );
}
