import { inkDocument } from './ink-store';
import { InkLayer } from './ink-layer';
import { InkPalette, usePaletteSettings } from './ink-palette';

interface InkOverlayProps {
  /** Whose ink is shown and drawn. */
  moduleId: string;
  /** Ink on: the layer takes the pointer and the palette shows. */
  active: boolean;
  /** Hides the palette, for a picture of the stage. */
  paletteHidden?: boolean;
}

/**
 * A module's ink over a stage: the drawing layer and, while ink is on, the palette. Rendered
 * inside the stage's element, which must be positioned; the ink fills it.
 */
export function InkOverlay({ moduleId, active, paletteHidden = false }: InkOverlayProps) {
  const [settings, change] = usePaletteSettings();
  const doc = inkDocument(moduleId);
  return (
    <>
      <InkLayer key={moduleId} doc={doc} active={active} settings={settings} />
      {active && !paletteHidden && <InkPalette doc={doc} settings={settings} onChange={change} />}
    </>
  );
}
