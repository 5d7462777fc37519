// What the show (the main window) and the presenter view (the presenter window) tell each other,
// through the host's relay, and what the presenter view shows of it.
import type { Lesson } from '../../host/commands';
import { findAnim } from '../../registry/lookup';
import type { Screen } from '../present/present-state';

/** The event the host delivers relayed messages as. */
export const RELAY_EVENT = 'present://relay';

/** The show as the presenter view needs it. */
export interface ShowState {
  lesson: Lesson;
  index: number;
  screen: Screen;
  ended: boolean;
  /** When the show began, in milliseconds since the epoch. */
  startedAt: number;
}

/** A key pressed in the presenter view, for the show to handle as its own. */
export interface ForwardedKey {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type RelayMessage =
  | { from: 'show'; show: ShowState }
  | { from: 'show'; ended: true }
  | { from: 'presenter'; hello: true }
  | { from: 'presenter'; key: ForwardedKey };

/** The key of a key-down as the presenter view forwards it. */
export function forwardedKey(event: ForwardedKey): ForwardedKey {
  const { key, code, ctrlKey, altKey, shiftKey, metaKey } = event;
  return { key, code, ctrlKey, altKey, shiftKey, metaKey };
}

/** A key with no modifier, as the presenter view's buttons send them. */
export const plainKey = (key: string): ForwardedKey => ({ key, code: '', ctrlKey: false, altKey: false, shiftKey: false, metaKey: false });

export interface ModuleCard {
  title: string;
  thumb: string | null;
}

/** Everything the presenter view shows at one moment. */
export interface PresenterViewModel {
  position: string;
  elapsed: string;
  clock: string;
  current: ModuleCard;
  /** The module after this one, or null after the last. */
  next: ModuleCard | null;
  note: string;
  /** What the audience sees instead of the module, if anything. */
  cover: string | null;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Elapsed time as "mm:ss", or "h:mm:ss" past an hour. */
export function elapsedText(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(seconds / 3600);
  const rest = `${two(Math.floor((seconds % 3600) / 60))}:${two(seconds % 60)}`;
  return h > 0 ? `${h}:${rest}` : rest;
}

function card(id: string): ModuleCard {
  const record = findAnim(id);
  return { title: record?.title ?? id, thumb: record?.thumb ?? null };
}

const COVERS: Record<Screen, string | null> = { show: null, black: '黑屏中', white: '白屏中' };

export function presenterView(show: ShowState, now: Date): PresenterViewModel {
  const { lesson, index } = show;
  const nextId = lesson.modules[index + 1];
  return {
    position: `${index + 1} / ${lesson.modules.length}`,
    elapsed: elapsedText(now.getTime() - show.startedAt),
    clock: `${two(now.getHours())}:${two(now.getMinutes())}`,
    current: card(lesson.modules[index]),
    next: nextId === undefined ? null : card(nextId),
    note: lesson.notes?.[index] ?? '',
    cover: show.ended ? '本节课结束' : COVERS[show.screen],
  };
}
