// The presenting keys: what a presenter remote or the keyboard asks for, whatever has the focus.

export type PresentAction =
  | { type: 'next' }
  | { type: 'previous' }
  | { type: 'first' }
  | { type: 'last' }
  | { type: 'digit'; digit: string }
  | { type: 'enter' }
  | { type: 'black' }
  | { type: 'white' }
  | { type: 'leave' }
  | { type: 'swallow' };

/** The pointer tools over the shown module. */
export type PointerTool = 'laser' | 'spotlight' | 'zoom';

/** A presenting key's action: a move through the lesson, or a pointer tool turned on or off. */
export type PresenterKey = PresentAction | { type: 'pointer'; tool: PointerTool };

const BY_KEY: Record<string, PresenterKey> = {
  PageDown: { type: 'next' },
  ArrowRight: { type: 'next' },
  ArrowDown: { type: 'next' },
  ' ': { type: 'next' },
  Enter: { type: 'enter' },
  PageUp: { type: 'previous' },
  ArrowLeft: { type: 'previous' },
  ArrowUp: { type: 'previous' },
  Backspace: { type: 'previous' },
  Home: { type: 'first' },
  End: { type: 'last' },
  b: { type: 'black' },
  B: { type: 'black' },
  '.': { type: 'black' },
  w: { type: 'white' },
  W: { type: 'white' },
  ',': { type: 'white' },
  l: { type: 'pointer', tool: 'laser' },
  L: { type: 'pointer', tool: 'laser' },
  s: { type: 'pointer', tool: 'spotlight' },
  S: { type: 'pointer', tool: 'spotlight' },
  z: { type: 'pointer', tool: 'zoom' },
  Z: { type: 'pointer', tool: 'zoom' },
  Escape: { type: 'leave' },
  // A remote's start keys while already presenting: nothing, and no page reload.
  F5: { type: 'swallow' },
};

/** Every presenting key, as the frame protocol names keys (FRAME_MESSAGES.keysTaken). */
export const PRESENT_KEYS: readonly string[] = [...Object.keys(BY_KEY), ...'0123456789'];

/**
 * The action of a key-down while presenting, or null for keys that are not presenting keys.
 * While ink is on the digits are the pen's colours (the ink's keys), so they type no number.
 */
export function presentAction(
  event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'metaKey'>,
  inkOn = false,
): PresenterKey | null {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (/^[0-9]$/.test(event.key)) return inkOn ? null : { type: 'digit', digit: event.key };
  return BY_KEY[event.key] ?? null;
}

