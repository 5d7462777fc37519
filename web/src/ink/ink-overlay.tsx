import type { ContentBox } from './content-box';
import { inkDocument } from './ink-store';
import { InkLayer } from './ink-layer';
import { InkPalette, usePaletteSettings } from './ink-palette';

interface InkOverlayProps {
  /** Whose ink is shown and drawn: a module's id or a sheet's key (see ink-store). */
  inkKey: string;
  /** Ink on: the layer takes the pointer and the palette shows. */
  active: boolean;
  /** Hides the palette, for a picture of the stage. */
  paletteHidden?: boolean;
  /** The module's content box (see useContentBox); the whole stage while null. */
  box: ContentBox | null;
}

/**
 * The ink of a module or sheet over a stage: the drawing layer and, while ink is on, the palette. Rendered
 * inside the stage's element, which must be positioned; the ink fills it.
 */
export function InkOverlay({ inkKey, active, paletteHidden = false, box }: InkOverlayProps) {
  const [settings, change] = usePaletteSettings();
  const doc = inkDocument(inkKey);
  return (
    <>
      <InkLayer key={inkKey} doc={doc} active={active} settings={settings} box={box} />
      {active && !paletteHidden && <InkPalette doc={doc} settings={settings} onChange={change} />}
    </>
  );
}
