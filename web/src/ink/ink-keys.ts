// The ink's keys: I turns ink on and off; while it is on, 1–6 pick the pen and its colour, H
// switches between highlighter and pen, E clears this module's ink (one undoable step), Ctrl+Z
// undoes and Ctrl+Y or Ctrl+Shift+Z redo. Keys typed into a text field stay the field's.

import { useEffect, useRef, type RefObject } from 'react';
import { listenFrameKeys } from '../lib/frame-keys';
import { INK_COLORS, paletteSettings, setPaletteSettings } from './palette-settings';
import type { InkDocument } from './stroke-model';

export type InkKeyCommand =
  | { type: 'toggle' }
  | { type: 'undo' }
  | { type: 'redo' }
  | { type: 'pen'; color: string }
  | { type: 'highlighter' }
  | { type: 'clear' };

const TEXT_INPUTS = new Set(['', 'text', 'search', 'email', 'number', 'password', 'tel', 'url']);

// Checked by tag name, not instanceof: the target may belong to a module frame's document.
function isTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  if (el.tagName === 'INPUT') return TEXT_INPUTS.has((el.getAttribute('type') ?? '').toLowerCase());
  return el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}

/** The ink's keys, as the frame protocol names keys (FRAME_MESSAGES.keysTaken). */
const INK_KEYS = ['i', 'I', ...'123456', 'h', 'H', 'e', 'E', 'Ctrl+z', 'Ctrl+Z', 'Ctrl+y'];

/** The ink command a key-down asks for, or null. */
export function inkKeyCommand(
  event: Pick<KeyboardEvent, 'key' | 'target' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'repeat'>,
  inkOn: boolean,
): InkKeyCommand | null {
  if (isTextField(event.target) || event.altKey) return null;
  const key = event.key.toLowerCase();
  const command = event.ctrlKey || event.metaKey;
  if (key === 'i' && !command) return event.repeat ? null : { type: 'toggle' };
  if (!inkOn) return null;
  if (command) {
    if (key === 'z') return { type: event.shiftKey ? 'redo' : 'undo' };
    if (key === 'y' && !event.shiftKey) return { type: 'redo' };
    return null;
  }
  const color = /^[1-6]$/.test(key) ? INK_COLORS[Number(key) - 1] : undefined;
  if (color) return { type: 'pen', color: color.value };
  if (event.repeat) return null;
  if (key === 'h') return { type: 'highlighter' };
  if (key === 'e') return { type: 'clear' };
  return null;
}

/** Carries out every command but "toggle" on `doc` and on the palette's choices. */
export function runInkCommand(command: Exclude<InkKeyCommand, { type: 'toggle' }>, doc: InkDocument) {
  const settings = paletteSettings();
  switch (command.type) {
    case 'undo':
      return void doc.undo();
    case 'redo':
      return void doc.redo();
    case 'clear':
      return doc.clear();
    case 'pen':
      return setPaletteSettings({ ...settings, tool: 'pen', color: command.color });
    case 'highlighter':
      return setPaletteSettings({ ...settings, tool: settings.tool === 'highlighter' ? 'pen' : 'highlighter' });
  }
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
