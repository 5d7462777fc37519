import { useRef, useState } from 'react';
import { InkOverlay } from '../../ink/ink-overlay';
import { InkToggle, useInkControl } from '../../ink/ink-toggle';
import type { PresentSession } from '../../stores/present-store';
import { Presenter } from './presenter';

/** The presenter with ink: the "批注" toggle on the strip, key I, and each module's own ink. */
export function PresenterWithInk({ session }: { session: PresentSession }) {
  const rootRef = useRef<HTMLDivElement>(null);
  const [shownId, setShownId] = useState('');
  // The stage's frames stay for the whole lesson; only the shown module changes.
  const ink = useInkControl(rootRef, shownId, session);
  return (
    <div ref={rootRef} className="contents">
      <Presenter
        session={session}
        onModule={setShownId}
        inkOn={ink.inkOn}
        stripControls={<InkToggle on={ink.inkOn} onToggle={ink.toggle} />}
        stageLayers={(moduleId) => <InkOverlay key={moduleId} moduleId={moduleId} active={ink.inkOn} />}
      />
    </div>
  );
}
