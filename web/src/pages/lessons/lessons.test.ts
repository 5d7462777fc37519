// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Lesson } from '../../host/commands';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { appStore } from '../../stores/app-store';
import { lessonsStore } from '../../stores/lessons-store';
import { addToLesson, editLessons, importLesson, loadLessons } from '../../stores/lessons';
import { noteShown, presentByKey, presentStore, readLastShow, startPresenting, stopPresenting } from '../../stores/present-store';
import { copyName, duplicateAt, entriesOf, freshName, insertAt, move, noteChars, removeAt, withEntries } from '../../stores/lesson-list';

const initialLessons = lessonsStore.getState();
const initialApp = appStore.getState();

beforeEach(() => {
  lessonsStore.setState(initialLessons, true);
  appStore.setState(initialApp, true);
  presentStore.setState({ session: null });
});
afterEach(removeFakeShell);

const L = (name: string, ...modules: string[]): Lesson => ({ name, modules });
const withNotes = (lesson: Lesson, ...notes: string[]): Lesson => ({ ...lesson, notes });

/** A fake host that stores lessons like lessons_save (names trimmed) and records each save. */
function fakeHost(stored: Lesson[] = [], reject?: string) {
  const saves: Lesson[][] = [];
  const shell = installFakeShell({
    lessons_get: () => stored,
    lessons_save: ({ lessons }) => {
      if (reject) throw reject;
      saves.push(lessons as Lesson[]);
      return (stored = (lessons as Lesson[]).map((l) => ({ ...l, name: l.name.trim() })));
    },
    lesson_import: () => ({ lesson: L('导入的课', 'microscope-3d'), skipped: ['a', 'b'] }),
  });
  return { saves, shell };
}

describe('list edits', () => {
  const lessons = [L('新课堂'), L('新课堂 2'), L('热处理', 'a', 'b')];

  it('names new lessons and copies without clashing', () => {
    expect(freshName([])).toBe('新课堂');
    expect(freshName(lessons)).toBe('新课堂 3');
    expect(copyName(lessons, '热处理')).toBe('热处理 副本');
    expect(copyName([...lessons, L('热处理 副本')], '热处理')).toBe('热处理 副本 2');
    expect([...copyName([], '课'.repeat(40))].length).toBeLessThanOrEqual(40);
  });

  it('duplicates right after the original, with its own module list', () => {
    const copied = duplicateAt(lessons, 2);
    expect(copied.map((l) => l.name)).toEqual(['新课堂', '新课堂 2', '热处理', '热处理 副本']);
    expect(copied[3].modules).toEqual(['a', 'b']);
    expect(copied[3].modules).not.toBe(lessons[2].modules);
  });

  it.each([
    [0, 2, ['b', 'c', 'a']],
    [2, 0, ['c', 'a', 'b']],
    [1, 1, ['a', 'b', 'c']],
    [0, 9, ['b', 'c', 'a']],
    [2, -1, ['c', 'a', 'b']],
  ])('moves %i to %i', (from, to, result) => expect(move(['a', 'b', 'c'], from, to)).toEqual(result));

  it('moves, removes and copies notes with their modules, and keeps none when all are empty', () => {
    const noted = withNotes(L('课', 'a', 'b', 'c'), '甲', '', '丙');
    expect(withEntries(noted, move(entriesOf(noted), 0, 2))).toEqual(withNotes(L('课', 'b', 'c', 'a'), '', '丙', '甲'));
    expect(withEntries(noted, removeAt(entriesOf(noted), 0))).toEqual(withNotes(L('课', 'b', 'c'), '', '丙'));
    expect(withEntries(noted, [{ id: 'b', note: ' ' }])).toEqual(L('课', 'b'));
    expect(entriesOf(L('课', 'a'))).toEqual([{ id: 'a', note: '' }]);
    expect(duplicateAt([noted], 0)[1]).toEqual(withNotes(L('课 副本', 'a', 'b', 'c'), '甲', '', '丙'));
    expect(noteChars(' 注😀\n ')).toBe(2);
  });

  it('removes and inserts back, at the end when the list got shorter', () => {
    expect(removeAt(['a', 'b', 'c'], 1)).toEqual(['a', 'c']);
    expect(insertAt(['a', 'c'], 1, 'b')).toEqual(['a', 'b', 'c']);
    expect(insertAt(['a'], 5, 'b')).toEqual(['a', 'b']);
  });
});

describe('lessons in the host', () => {
  it('shows only what the host stored and keeps the list when a save is rejected', async () => {
    fakeHost([L('第一课', 'microscope-3d')]);
    await loadLessons();
    expect(lessonsStore.getState()).toMatchObject({ loaded: true, lessons: [L('第一课', 'microscope-3d')] });
    await editLessons((l) => [...l, L('  第二课  ')]);
    expect(lessonsStore.getState().lessons.map((l) => l.name)).toEqual(['第一课', '第二课']);

    removeFakeShell();
    fakeHost([], 'lesson name is empty');
    await expect(editLessons((l) => [...l, L('')])).rejects.toBe('lesson name is empty');
    expect(lessonsStore.getState().lessons.map((l) => l.name)).toEqual(['第一课', '第二课']);
  });

  it('adds a module to a lesson or to a new one, which becomes the current lesson', async () => {
    const { saves } = fakeHost([L('新课堂', 'mse-origin-map')]);
    expect(await addToLesson(0, 'microscope-3d')).toBe('新课堂'); // loads first
    expect(await addToLesson('new', 'xj-enterprise-map')).toBe('新课堂 2');
    expect(saves[1]).toEqual([L('新课堂', 'mse-origin-map', 'microscope-3d'), L('新课堂 2', 'xj-enterprise-map')]);
    expect(lessonsStore.getState().current).toBe(1);
  });

  it('adds a module to a lesson with notes as one more entry without a note', async () => {
    const { saves } = fakeHost([withNotes(L('课', 'mse-origin-map'), '先讲来源')]);
    await addToLesson(0, 'microscope-3d');
    expect(saves[0]).toEqual([withNotes(L('课', 'mse-origin-map', 'microscope-3d'), '先讲来源', '')]);
  });

  it('refuses a 51st module before asking the host', async () => {
    const { saves } = fakeHost([L('满', ...Array(50).fill('microscope-3d'))]);
    await expect(addToLesson(0, 'microscope-3d')).rejects.toThrow('一节课最多 50 个动画');
    expect(saves).toEqual([]);
  });

  it('appends an imported lesson and reports the skipped modules', async () => {
    fakeHost([L('旧课')]);
    await loadLessons();
    expect(await importLesson()).toEqual({ name: '导入的课', skipped: ['a', 'b'] });
    expect(lessonsStore.getState().lessons).toEqual([L('旧课'), L('导入的课', 'microscope-3d')]);
  });
});

describe('starting and ending a presentation', () => {
  const lesson = L('课', 'fig-cutting-tool-speed', 'no-such-module', 'mse-origin-map', 'microscope-3d');

  it('presents the notes of the modules and sheets it shows, and keeps the lesson\'s keepInk', () => {
    lessonsStore.setState({ lessons: [withNotes(lesson, '甲', '乙', '', '丁')] });
    expect(startPresenting(0)).toBe(true);
    expect(presentStore.getState().session?.lesson).toEqual(withNotes(L('课', 'fig-cutting-tool-speed', 'mse-origin-map', 'microscope-3d'), '甲', '', '丁'));

    const board = { ...withNotes(L('板书', 'no-such-module', 'sheet:black', 'microscope-3d'), '乙', '推导', ''), keepInk: false };
    lessonsStore.setState({ lessons: [board] });
    expect(startPresenting(0)).toBe(true);
    expect(presentStore.getState().session?.lesson).toEqual({ ...withNotes(L('板书', 'sheet:black', 'microscope-3d'), '推导', ''), keepInk: false });
  });

  it('presents the known modules and returns to where it began', () => {
    lessonsStore.setState({ lessons: [L('空', 'no-such-module'), lesson] });
    expect(startPresenting(0)).toBe(false);
    appStore.getState().openAnim('mse-origin-map');
    expect(startPresenting(1, { start: 1 })).toBe(true);
    expect(presentStore.getState().session).toMatchObject({
      lesson: { name: '课', modules: ['fig-cutting-tool-speed', 'mse-origin-map', 'microscope-3d'] },
      start: 1,
    });
    expect(lessonsStore.getState().current).toBe(1);
    stopPresenting();
    expect(presentStore.getState().session).toBeNull();
    expect(appStore.getState()).toMatchObject({ activePage: 'viewer', activeAnimId: 'mse-origin-map' });
  });

  it('F5 presents the edited, else the current, else the last presented, else the first lesson, on any page', async () => {
    const other = L('别的课', 'microscope-turret');
    const session = () => presentStore.getState().session;
    const cases: [string, Partial<ReturnType<typeof lessonsStore.getState>>, string][] = [
      ['lessons', { current: 1, editing: 0 }, '别的课'],
      ['lessons', { current: 1, editing: null }, '课'],
      ['catalog', { current: 1, editing: 0 }, '课'],
      ['catalog', { current: null, editing: null }, '别的课'],
    ];
    for (const [page, state, name] of cases) {
      lessonsStore.setState({ lessons: [other, lesson], loaded: true, ...state });
      appStore.getState().setPage(page as 'lessons' | 'catalog');
      expect(await presentByKey(false)).toBe(true);
      expect(session()).toMatchObject({ lesson: { name }, start: 0 });
      stopPresenting();
    }
    lessonsStore.setState({ lessons: [], loaded: true, current: null, editing: null });
    expect(await presentByKey(false)).toBe(false);
  });

  it('Shift+F5 starts at the module open in the viewer, else where the last show of that lesson ended', async () => {
    const stored = new Map<string, string>();
    vi.stubGlobal('localStorage', { getItem: (k: string) => stored.get(k) ?? null, setItem: (k: string, v: string) => void stored.set(k, v) });
    try {
      lessonsStore.setState({ lessons: [L('别的课', 'microscope-turret'), lesson], loaded: true, current: 1, editing: null });
      appStore.getState().openAnim('microscope-3d');
      expect(await presentByKey(true)).toBe(true);
      expect(presentStore.getState().session?.start).toBe(2);
      noteShown('mse-origin-map'); // the show moved back one, then ended
      stopPresenting();

      appStore.getState().openAnim('microscope-turret'); // not in the lesson: where the show ended
      expect(await presentByKey(true)).toBe(true);
      expect(presentStore.getState().session?.start).toBe(1);
      stopPresenting();
      expect(await presentByKey(false)).toBe(true);
      expect(presentStore.getState().session?.start).toBe(0);
      stopPresenting();

      // Another lesson has no show to resume; unreadable storage neither.
      lessonsStore.setState({ current: 0 });
      expect(await presentByKey(true)).toBe(true);
      expect(presentStore.getState().session).toMatchObject({ lesson: { name: '别的课' }, start: 0 });
      stopPresenting();
      stored.set('lumifa.last-show', '{not json');
      expect(readLastShow()).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
