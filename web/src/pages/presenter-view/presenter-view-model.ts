// What the presenter view shows of the show at one moment.
import { findAnim } from '../../registry/lookup';
import type { Screen, ShowState } from '../../lib/show-relay';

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
