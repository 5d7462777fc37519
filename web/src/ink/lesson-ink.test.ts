// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { LessonInk } from '../host/commands';
import { inkDocument, lessonPageKey } from './ink-store';
import { useLessonInk } from './lesson-ink';
import { startStroke, storedStroke } from './stroke-model';

const stroke = (v: number) => startStroke('pen', '#2563eb', 0.5, v, 4, { width: 800, height: 600 });

/** A host that keeps one lesson's ink and records the saves. */
function fakeHost(kept: Record<string, LessonInk>) {
  const saves: [string, LessonInk][] = [];
  const invoke = vi.fn(async (cmd: string, args: { lesson: string; pages?: LessonInk }) => {
    if (cmd === 'lesson_ink_get') return kept[args.lesson] ?? {};
    saves.push([args.lesson, args.pages!]);
    return args.pages;
  });
  (window as unknown as { __SHELL_INTERNALS__: unknown }).__SHELL_INTERNALS__ = { invoke };
  return saves;
}

afterEach(() => {
  delete (window as unknown as { __SHELL_INTERNALS__?: unknown }).__SHELL_INTERNALS__;
  vi.useRealTimers();
});

describe('keeping a lesson’s ink', () => {
  it('puts kept strokes back on empty pages only, saves a moment after a change and when presenting ends', async () => {
    vi.useFakeTimers();
    const kept = storedStroke(stroke(0.2));
    const saves = fakeHost({ 课一: { 'fig-a': [kept], 'sheet 1': [kept], white: [{ kind: 'pen', color: '#000', points: [1] }] } });
    const drawn = inkDocument(lessonPageKey('课一', 'sheet 1'));
    drawn.add(stroke(0.7)); // drawn before the kept ink came in: it stays as it is
    const pages = ['fig-a', 'sheet 1', 'black', 'white'];
    const { unmount } = renderHook(() => useLessonInk('课一', pages, true));
    await act(async () => {});
    const module = inkDocument(lessonPageKey('课一', 'fig-a'));
    expect(module.strokes.map(storedStroke)).toEqual([kept]);
    expect(drawn.strokes.map((s) => s.points[1])).toEqual([0.7]);
    expect(inkDocument(lessonPageKey('课一', 'white')).strokes).toEqual([]); // a broken stroke is left out
    expect(saves).toEqual([]); // restoring is no change to save

    act(() => module.add(stroke(0.4)));
    act(() => module.add(stroke(0.5)));
    expect(saves).toEqual([]);
    await act(async () => void vi.advanceTimersByTime(1000));
    expect(saves).toHaveLength(1);
    expect(saves[0][1]['fig-a']).toHaveLength(3);
    expect(saves[0][1].black).toEqual([]);

    act(() => module.clear());
    unmount();
    expect(saves).toHaveLength(2);
    expect(saves[1][1]['fig-a']).toEqual([]);
  });

  it('neither reads nor saves for a lesson that does not keep its ink', async () => {
    const saves = fakeHost({ 课二: { 'fig-a': [storedStroke(stroke(0.2))] } });
    const { unmount } = renderHook(() => useLessonInk('课二', ['fig-a'], false));
    await act(async () => {});
    inkDocument(lessonPageKey('课二', 'fig-a')).add(stroke(0.3));
    unmount();
    expect(inkDocument(lessonPageKey('课二', 'fig-a')).strokes).toHaveLength(1);
    expect(saves).toEqual([]);
  });
});
