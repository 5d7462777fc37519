// The ink's keys: I turns ink on and off; while it is on, Ctrl+Z undoes and Ctrl+Y or
// Ctrl+Shift+Z redo. Keys typed into a text field stay the field's.

import { useEffect, useRef, type RefObject } from 'react';
import { listenFrameKeys } from '../lib/frame-keys';

export type InkKeyCommand = 'toggle' | 'undo' | 'redo';

const TEXT_INPUTS = new Set(['', 'text', 'search', 'email', 'number', 'password', 'tel', 'url']);

// Checked by tag name, not instanceof: the target may belong to a module frame's document.
function isTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  if (el.tagName === 'INPUT') return TEXT_INPUTS.has((el.getAttribute('type') ?? '').toLowerCase());
  return el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}

/** The ink's keys, as the frame protocol names keys (FRAME_MESSAGES.keysTaken). */
const INK_KEYS = ['i', 'I', 'Ctrl+z', 'Ctrl+Z', 'Ctrl+y'];

/** The ink command a key-down asks for, or null. */
export function inkKeyCommand(event: KeyboardEvent, inkOn: boolean): InkKeyCommand | null {
  if (isTextField(event.target)) return null;
  const key = event.key.toLowerCase();
  const command = event.ctrlKey || event.metaKey;
  if (key === 'i' && !command && !event.altKey) return event.repeat ? null : 'toggle';
  if (!inkOn || !command || event.altKey) return null;
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

/**
 * Hands the ink's keys pressed in the top document or inside a frame of `container` (looked up
 * again when `frameKey` changes) to `onCommand`; the key's default is prevented.
 */
export function useInkKeys(
  container: RefObject<HTMLElement | null>,
  frameKey: unknown,
  inkOn: boolean,
  onCommand: (command: InkKeyCommand) => void,
) {
  const current = useRef({ inkOn, onCommand });
  current.current = { inkOn, onCommand };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = inkKeyCommand(event, current.current.inkOn);
      if (!command) return;
      event.preventDefault();
      current.current.onCommand(command);
    };
    const frames = [...(container.current?.querySelectorAll('iframe') ?? [])];
    window.addEventListener('keydown', onKey);
    const stops = frames.map((frame) => listenFrameKeys(frame, onKey, INK_KEYS));
    return () => {
      window.removeEventListener('keydown', onKey);
      for (const stop of stops) stop();
    };
  }, [container, frameKey]);
}
